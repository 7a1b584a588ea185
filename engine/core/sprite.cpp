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
    rect_ = rect;
    trimOffset_ = {};
    drawnSize_ = rect.size;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    if (opacity == 0 || drawnSize_.width <= 0 || drawnSize_.height <= 0) return;
    if (!texture_) {
        solidQuad(r, world * Affine{1, 0, 0, 1, trimOffset_.x, trimOffset_.y}, drawnSize_,
                  getColor(), opacity);
        return;
    }
    float x0 = trimOffset_.x, y0 = trimOffset_.y;
    float x1 = x0 + drawnSize_.width, y1 = y0 + drawnSize_.height;
    const int tw = texture_->width(), th = texture_->height();
    const float iw = tw > 0 ? 1.0f / float(tw) : 0, ih = th > 0 ? 1.0f / float(th) : 0;
    float u0 = tw > 0 ? rect_.minX() * iw : 0, u1 = tw > 0 ? rect_.maxX() * iw : 1;
    float v0 = th > 0 ? rect_.minY() * ih : 0, v1 = th > 0 ? rect_.maxY() * ih : 1;
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(v0, v1);
    Color3B c = getColor();
    if (QuadVertex* out = r.reserveQuad(texture_.get(), blend_)) {
        const Vec2 p0 = world.apply({x0, y0}), p1 = world.apply({x1, y0});
        const Vec2 p2 = world.apply({x0, y1}), p3 = world.apply({x1, y1});
        out[0] = {p0.x, p0.y, u0, v1, c.r, c.g, c.b, opacity};
        out[1] = {p1.x, p1.y, u1, v1, c.r, c.g, c.b, opacity};
        out[2] = {p2.x, p2.y, u0, v0, c.r, c.g, c.b, opacity};
        out[3] = {p3.x, p3.y, u1, v0, c.r, c.g, c.b, opacity};
        r.commitQuad();
        return;
    }
    Quad q;
    q.pos[0] = world.apply({x0, y0});
    q.pos[1] = world.apply({x1, y0});
    q.pos[2] = world.apply({x0, y1});
    q.pos[3] = world.apply({x1, y1});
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
