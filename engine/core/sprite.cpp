#include "engine/core/sprite.h"

#include <cstddef>
#include <cstring>
#include <typeinfo>

namespace px {

// A sprite's drawing fields fill the one line after the node's (see Sprite's fields).
static_assert(sizeof(Sprite) == sizeof(Node) + 64, "Sprite's drawing fields outgrew their line");

// --- Scene, Layer, LayerColor ---------------------------------------------------------------

RefPtr<Scene> Scene::create() {
    return make<Scene>();
}
Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(kDesignCanvas);
    setFillsCanvas();
}

RefPtr<Layer> Layer::create() {
    return make<Layer>();
}
Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(kDesignCanvas);
    setFillsCanvas();
}

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    return make<LayerColor>(color);
}
RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    auto l = make<LayerColor>(color);
    l->setContentSize({width, height});
    return l;
}
LayerColor::LayerColor(Color4B color) {
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
}

namespace {
void solidQuad(Renderer& r, const Affine& world, Size size, Color3B c, uint8_t opacity) {
    Quad q;
    q.pos[0] = world.apply({0, 0});
    q.pos[1] = world.apply({size.width, 0});
    q.pos[2] = world.apply({0, size.height});
    q.pos[3] = world.apply({size.width, size.height});
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {0, 0};
    q.uv[3] = {1, 0};
    q.color = {c.r, c.g, c.b, opacity};
    r.submit(q);
}
}  // namespace

void LayerColor::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    if (opacity == 0) return;
    solidQuad(r, world, getContentSize(), getColor(), opacity);
}

// --- Sprite ---------------------------------------------------------------------------------

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<Sprite> Sprite::create() {
    return make<Sprite>();
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    auto s = make<Sprite>();
    s->setTexture(texture);
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto s = make<Sprite>();
    s->setSpriteFrame(frame);
    return s;
}

RefPtr<Sprite> Sprite::createSolid(Size size, Color3B color) {
    auto s = make<Sprite>();
    s->setContentSize(size);
    s->rect_ = Rect(0, 0, size.width, size.height);
    s->setColor(color);
    return s;
}

void Sprite::setTexture(Texture* texture) {
    uvValid_ = false;
    texture_ = texture;
    frame_.reset();
    trimOffset_ = {};
    if (texture) {
        rect_ = Rect(0, 0, float(texture->width()), float(texture->height()));
        setContentSize(texture->size());
    } else {
        rect_ = {};
        setContentSize({});
    }
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    uvValid_ = false;
    frame_ = frame;
    if (!frame) {
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    texture_ = frame->texture();
    rect_ = frame->rect();
    const Size& orig = frame->originalSize();
    // Frame offsets are measured y down from the top-left of the untrimmed picture.
    trimOffset_ = {frame->offset().x, orig.height - frame->offset().y - rect_.size.height};
    setContentSize(orig);
}

RefPtr<SpriteFrame> Sprite::getDisplayFrame() const {
    if (frame_) return frame_;
    if (!texture_) return nullptr;
    return make<SpriteFrame>(texture_, rect_, rect_.size, Vec2{}, texture_->name());
}

void Sprite::setTextureRect(const Rect& rect) {
    frame_.reset();
    uvValid_ = false;
    rect_ = rect;
    trimOffset_ = {};
    setContentSize(rect.size);
}

void Sprite::updateUv(int tw, int th) {
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (tw > 0) {
        const float iw = 1.0f / float(tw);
        u0 = rect_.origin.x * iw;
        u1 = (rect_.origin.x + rect_.size.width) * iw;
    }
    if (th > 0) {
        const float ih = 1.0f / float(th);
        v0 = rect_.origin.y * ih;
        v1 = (rect_.origin.y + rect_.size.height) * ih;
    }
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    uv_[0] = u0;
    uv_[1] = u1;
    uv_[2] = v0;
    uv_[3] = v1;
    uvForWidth_ = uint16_t(tw);
    uvForHeight_ = uint16_t(th);
    uvValid_ = tw <= 0xffff && th <= 0xffff;  // a larger size would not be told from another
}

void Sprite::visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity) {
    if (!isVisible()) return;
    if (plain_ != 1 || hasChildren() || linearDirty() || !texture_) {
        visitOtherwise(r, parentWorld, parentOpacity);
        return;
    }
#if defined(__SSE2__)
    const uint8_t opacity = shownOpacity(getOpacity(), parentOpacity);
    const float w = rect_.size.width, h = rect_.size.height;
    if (opacity == 0 || w <= 0 || h <= 0) return;
    // In the parent's space the quad's first corner is p = position + L (trimOffset - anchor)
    // and its edges are ex = L (w, 0) and ey = L (0, h), L the node's rotation and scale; the
    // parent's transform P takes them to the world, two at a time: v -> (a, b) v.x + (c, d) v.y.
    const __m128 lin = _mm_loadu_ps(&cachedLinear().a);
    const __m128 parent = _mm_loadu_ps(&parentWorld.a);
    const __m128 ab = _mm_movelh_ps(parent, parent), cd = _mm_movehl_ps(parent, parent);
    __m128 t = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&parentWorld.tx)));
    t = _mm_movelh_ps(t, t);
    const Vec2 anchor = anchorInPoints(), pos = getPosition();
    const float qx = trimOffset_.x - anchor.x, qy = trimOffset_.y - anchor.y;
    const __m128 lq = _mm_mul_ps(lin, _mm_setr_ps(qx, qx, qy, qy));
    const __m128 local =
        _mm_add_ps(_mm_add_ps(lq, _mm_movehl_ps(lq, lq)), _mm_setr_ps(pos.x, pos.y, 0, 0));
    const __m128 edges = _mm_mul_ps(lin, _mm_setr_ps(w, w, h, h));  // ex, ey
    const __m128 worldEdges =
        _mm_add_ps(_mm_mul_ps(ab, _mm_shuffle_ps(edges, edges, _MM_SHUFFLE(2, 2, 0, 0))),
                   _mm_mul_ps(cd, _mm_shuffle_ps(edges, edges, _MM_SHUFFLE(3, 3, 1, 1))));
    const __m128 p00 = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(ab, _mm_shuffle_ps(local, local, _MM_SHUFFLE(0, 0, 0, 0))),
                   _mm_mul_ps(cd, _mm_shuffle_ps(local, local, _MM_SHUFFLE(1, 1, 1, 1)))),
        t);
    const __m128 p01 = _mm_add_ps(p00, _mm_movelh_ps(_mm_setzero_ps(), worldEdges));
    const __m128 p23 = _mm_add_ps(p01, _mm_movehl_ps(worldEdges, worldEdges));
    finishQuad(r, texture_.get(), p01, p23, opacity);
#else
    drawQuad(r, parentWorld * nodeToParentTransform(), shownOpacity(getOpacity(), parentOpacity));
#endif
}

void Sprite::visitOtherwise(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity) {
    if (plain_ < 0) plain_ = typeid(*this) == typeid(Sprite);
    if (!plain_ || hasChildren()) {
        Node::visit(r, parentWorld, parentOpacity);
        return;
    }
    drawQuad(r, parentWorld * nodeToParentTransform(), shownOpacity(getOpacity(), parentOpacity));
}

void Sprite::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    drawQuad(r, world, opacity);
}

void Sprite::drawQuad(Renderer& r, const Affine& world, uint8_t opacity) {
    const float w = rect_.size.width, h = rect_.size.height;
    if (opacity == 0 || w <= 0 || h <= 0) return;
    const Texture* tex = texture_.get();
    if (!tex) {
        solidQuad(r, world * Affine{1, 0, 0, 1, trimOffset_.x, trimOffset_.y}, rect_.size,
                  getColor(), opacity);
        return;
    }
#if defined(__SSE2__)
    // The same sums two corners at a time: {p0, p1} and {p2, p3} = {p0, p1} + {ey, ey}, where
    // p0 = world(trimOffset), p1 = p0 + ex, ex = (a, b) w, ey = (c, d) h.
    const __m128 abcd = _mm_loadu_ps(&world.a);
    const __m128 ab = _mm_movelh_ps(abcd, abcd), cd = _mm_movehl_ps(abcd, abcd);
    __m128 t = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&world.tx)));
    t = _mm_movelh_ps(t, t);
    const __m128 p00 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ab, _mm_set1_ps(trimOffset_.x)),
                                             _mm_mul_ps(cd, _mm_set1_ps(trimOffset_.y))),
                                  t);
    const __m128 p01 = _mm_add_ps(p00, _mm_mul_ps(ab, _mm_setr_ps(0, 0, w, w)));
    const __m128 p23 = _mm_add_ps(p01, _mm_mul_ps(cd, _mm_set1_ps(h)));
    finishQuad(r, tex, p01, p23, opacity);
}

void Sprite::finishQuad(Renderer& r, const Texture* tex, __m128 p01, __m128 p23, uint8_t opacity) {
    if (r.cullsQuad(p01, p23)) return;
    const Color3B c = getColor();
    const uint32_t rgba =
        uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(opacity) << 24;
    QuadVertex* out = r.roomInRun(tex, blend_);
    if (!out || !uvFitsTexture(*tex)) {
        drawOutOfRun(r, p01, p23, rgba);
        return;
    }
    writeQuad(out, p01, p23, rgba);
    r.commitQuad();
}

void Sprite::drawOutOfRun(Renderer& r, __m128 p01, __m128 p23, uint32_t rgba) {
    const Texture* tex = texture_.get();
    if (!uvFitsTexture(*tex)) updateUv(tex->width(), tex->height());
    if (QuadVertex* out = r.reserveQuad(tex, blend_)) {
        writeQuad(out, p01, p23, rgba);
        r.commitQuad();
        return;
    }
    alignas(16) float xy[8];
    _mm_store_ps(xy, p01);
    _mm_store_ps(xy + 4, p23);
    const Vec2 corners[4] = {{xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]}};
    submitQuad(r, corners, uint8_t(rgba >> 24));
}

void Sprite::writeQuad(QuadVertex* out, __m128 p01, __m128 p23, uint32_t rgba) const {
    const __m128 uv = _mm_loadu_ps(uv_);
    // v grows downwards in the texture: the bottom of the quad samples the rectangle's bottom.
    const __m128 uvBottom = _mm_shuffle_ps(uv, uv, _MM_SHUFFLE(3, 1, 3, 0));  // u0 v1 u1 v1
    const __m128 uvTop = _mm_shuffle_ps(uv, uv, _MM_SHUFFLE(2, 1, 2, 0));     // u0 v0 u1 v0
    const __m128 v0 = _mm_movelh_ps(p01, uvBottom);
    const __m128 v1 = _mm_shuffle_ps(p01, uvBottom, _MM_SHUFFLE(3, 2, 3, 2));
    const __m128 v2 = _mm_movelh_ps(p23, uvTop);
    const __m128 v3 = _mm_shuffle_ps(p23, uvTop, _MM_SHUFFLE(3, 2, 3, 2));
    static_assert(sizeof(QuadVertex) == 20 && offsetof(QuadVertex, r) == 16);
    char* o = reinterpret_cast<char*>(out);
    _mm_storeu_ps(reinterpret_cast<float*>(o), v0);
    _mm_storeu_ps(reinterpret_cast<float*>(o + 20), v1);
    _mm_storeu_ps(reinterpret_cast<float*>(o + 40), v2);
    _mm_storeu_ps(reinterpret_cast<float*>(o + 60), v3);
    std::memcpy(o + 16, &rgba, 4);
    std::memcpy(o + 36, &rgba, 4);
    std::memcpy(o + 56, &rgba, 4);
    std::memcpy(o + 76, &rgba, 4);
}
#else
    // One corner and the two edges: the other corners are sums, not transforms.
    const Vec2 p0 = world.apply(trimOffset_);
    const Vec2 ex{world.a * w, world.b * w}, ey{world.c * h, world.d * h};
    const Vec2 p1{p0.x + ex.x, p0.y + ex.y}, p2{p0.x + ey.x, p0.y + ey.y};
    const Vec2 p3{p1.x + ey.x, p1.y + ey.y};
    if (r.cullsQuad(p0, p1, p2, p3)) return;
    if (!uvFitsTexture(*tex)) updateUv(tex->width(), tex->height());
    const float u0 = uv_[0], u1 = uv_[1], v0 = uv_[2], v1 = uv_[3];
    const Color3B c = getColor();
    if (QuadVertex* out = r.reserveQuad(tex, blend_)) {
        out[0] = {p0.x, p0.y, u0, v1, c.r, c.g, c.b, opacity};
        out[1] = {p1.x, p1.y, u1, v1, c.r, c.g, c.b, opacity};
        out[2] = {p2.x, p2.y, u0, v0, c.r, c.g, c.b, opacity};
        out[3] = {p3.x, p3.y, u1, v0, c.r, c.g, c.b, opacity};
        r.commitQuad();
        return;
    }
    const Vec2 corners[4] = {p0, p1, p2, p3};
    submitQuad(r, corners, opacity);
}
#endif

void Sprite::submitQuad(Renderer& r, const Vec2* corners, uint8_t opacity) const {
    Quad q;
    for (int i = 0; i < 4; ++i) q.pos[i] = corners[i];
    // v grows downwards in the texture: the bottom of the quad samples the rectangle's bottom.
    const float u0 = uv_[0], u1 = uv_[1], v0 = uv_[2], v1 = uv_[3];
    q.uv[0] = {u0, v1};
    q.uv[1] = {u1, v1};
    q.uv[2] = {u0, v0};
    q.uv[3] = {u1, v0};
    const Color3B c = getColor();
    q.color = {c.r, c.g, c.b, opacity};
    q.texture = texture_.get();
    q.blend = blend_;
    r.submit(q);
}

}  // namespace px
