#include "engine/core/sprite.h"

namespace px {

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
    s->drawnSize_ = size;
    s->setColor(color);
    return s;
}

void Sprite::setTexture(Texture* texture) {
    uvForWidth_ = -1;
    texture_ = texture;
    frame_.reset();
    trimOffset_ = {};
    if (texture) {
        rect_ = Rect(0, 0, float(texture->width()), float(texture->height()));
        drawnSize_ = texture->size();
        setContentSize(texture->size());
    } else {
        rect_ = {};
        drawnSize_ = {};
        setContentSize({});
    }
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    uvForWidth_ = -1;
    frame_ = frame;
    if (!frame) {
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    texture_ = frame->texture();
    rect_ = frame->rect();
    drawnSize_ = rect_.size;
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
    uvForWidth_ = -1;
    rect_ = rect;
    trimOffset_ = {};
    drawnSize_ = rect.size;
    setContentSize(rect.size);
}

void Sprite::updateUv(int tw, int th) {
    u0_ = 0, u1_ = 1, v0_ = 0, v1_ = 1;
    if (tw > 0) {
        const float iw = 1.0f / float(tw);
        u0_ = rect_.origin.x * iw;
        u1_ = (rect_.origin.x + rect_.size.width) * iw;
    }
    if (th > 0) {
        const float ih = 1.0f / float(th);
        v0_ = rect_.origin.y * ih;
        v1_ = (rect_.origin.y + rect_.size.height) * ih;
    }
    if (flipX_) std::swap(u0_, u1_);
    if (flipY_) std::swap(v0_, v1_);
    uvForWidth_ = tw;
    uvForHeight_ = th;
}

void Sprite::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    const float w = drawnSize_.width, h = drawnSize_.height;
    if (opacity == 0 || w <= 0 || h <= 0) return;
    const Texture* tex = texture_.get();
    if (!tex) {
        solidQuad(r, world * Affine{1, 0, 0, 1, trimOffset_.x, trimOffset_.y}, drawnSize_,
                  getColor(), opacity);
        return;
    }
    // One corner and the two edges: the other corners are sums, not transforms.
    const Vec2 p0 = world.apply(trimOffset_);
    const Vec2 ex{world.a * w, world.b * w}, ey{world.c * h, world.d * h};
    const Vec2 p1{p0.x + ex.x, p0.y + ex.y}, p2{p0.x + ey.x, p0.y + ey.y};
    const Vec2 p3{p1.x + ey.x, p1.y + ey.y};
    if (r.cullsQuad(p0, p1, p2, p3)) return;
    if (tex->width() != uvForWidth_ || tex->height() != uvForHeight_)
        updateUv(tex->width(), tex->height());
    const float u0 = u0_, u1 = u1_, v0 = v0_, v1 = v1_;
    const Color3B c = getColor();
    if (QuadVertex* out = r.reserveQuad(tex, blend_)) {
        out[0] = {p0.x, p0.y, u0, v1, c.r, c.g, c.b, opacity};
        out[1] = {p1.x, p1.y, u1, v1, c.r, c.g, c.b, opacity};
        out[2] = {p2.x, p2.y, u0, v0, c.r, c.g, c.b, opacity};
        out[3] = {p3.x, p3.y, u1, v0, c.r, c.g, c.b, opacity};
        r.commitQuad();
        return;
    }
    Quad q;
    q.pos[0] = p0;
    q.pos[1] = p1;
    q.pos[2] = p2;
    q.pos[3] = p3;
    // v grows downwards in the texture: the bottom of the quad samples the rectangle's bottom.
    q.uv[0] = {u0, v1};
    q.uv[1] = {u1, v1};
    q.uv[2] = {u0, v0};
    q.uv[3] = {u1, v0};
    q.color = {c.r, c.g, c.b, opacity};
    q.texture = texture_.get();
    q.blend = blend_;
    r.submit(q);
}

}  // namespace px
