// Scenes, layers, colour layers and sprites.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <string>

#include "engine/core/node.h"
#include "engine/core/texture.h"

namespace px {

// Root of a displayed tree. Its content size is the canvas it is shown on: the director's
// visible design size once run (see Node::fillsCanvas).
class Scene : public Node {
  public:
    static RefPtr<Scene> create();
    Scene();
};

// A full-screen container (the size of the canvas it is shown on, see Node::fillsCanvas);
// ignores its anchor for positioning unless told otherwise.
class Layer : public Node {
  public:
    static RefPtr<Layer> create();
    Layer();
};

// A layer filled with one colour (full screen by default).
class LayerColor : public Layer {
  public:
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);
    explicit LayerColor(Color4B color);
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;
};

// A picture: a whole texture, a texture rectangle or a sprite frame. Sprites from picture
// files and frame names are made in engine/resources/sprite_loader.h.
class Sprite : public Node {
  public:
    static RefPtr<Sprite> create();
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    // An untextured sprite of one colour, for tests and simple shapes.
    static RefPtr<Sprite> createSolid(Size size, Color3B color);
    Sprite();

    // Shows a whole texture (content size becomes the texture's size).
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // Shows a frame (content size becomes the frame's untrimmed size).
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // The picture shown now as a frame (made from the texture rectangle when no frame is set).
    RefPtr<SpriteFrame> getDisplayFrame() const;
    // Shows a rectangle of the current texture, in texture pixels (origin top-left, y down);
    // the content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void setFlippedX(bool f) {
        flipX_ = f;
        uvValid_ = false;
    }
    void setFlippedY(bool f) {
        flipY_ = f;
        uvValid_ = false;
    }
    void setBlendMode(BlendMode b) { blend_ = b; }

    // A plain sprite without children draws from here, with no second virtual call; any other
    // (a subclass, which may draw its own way, or a sprite with children) as every node does.
    void visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity) override;
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

  private:
    // visit() for all but a plain sprite without children whose transform is up to date; out
    // of line, so that the common visit makes no call.
    [[gnu::noinline]] void visitOtherwise(Renderer& r, const Affine& parentWorld,
                                          uint8_t parentOpacity);
#if defined(__SSE2__)
    // The end of a draw whose corners {p0, p1} and {p2, p3} are known: culling, then the quad
    // into the open run's room, or out of line.
    [[gnu::always_inline]] inline void finishQuad(Renderer& r, const Texture* tex, __m128 p01,
                                                  __m128 p23, uint8_t opacity);
#endif
    // draw()'s body, for visit() to call without a virtual call.
    [[gnu::always_inline]] inline void drawQuad(Renderer& r, const Affine& world, uint8_t opacity);
    // Works out the texture coordinates of rect_ (flips applied) for a texture of this size.
    void updateUv(int textureWidth, int textureHeight);
    // Whether the kept texture coordinates were worked out for this texture's size.
    bool uvFitsTexture(const Texture& t) const {
        return uvValid_ && t.width() == uvForWidth_ && t.height() == uvForHeight_;
    }
#if defined(__SSE2__)
    // The rest of a draw whose corners are known and kept, for a quad the open run has no room
    // for or whose texture coordinates are to be worked out again: out of line, so that the
    // common draw makes no call.
    [[gnu::noinline]] void drawOutOfRun(Renderer& r, __m128 p01, __m128 p23, uint32_t rgba);
    // Writes the quad's four vertices: corners {p0, p1} and {p2, p3}, rect_'s texture
    // coordinates, one colour.
    [[gnu::always_inline]] inline void writeQuad(QuadVertex* out, __m128 p01, __m128 p23,
                                                 uint32_t rgba) const;
#endif
    // Hands the quad with these corners (in Quad's order) to the renderer as a Quad: the way
    // for renderers without room to write into, and for pictures drawn in tiles.
    [[gnu::noinline]] void submitQuad(Renderer& r, const Vec2* corners, uint8_t opacity) const;

    // What draw() reads, on the one cache line after the node's fields (see Node): with the
    // node's first line, all a sprite's walk and draw read. Aligned, or they would start in
    // the room left at the end of the node's last line.
    alignas(64) RefPtr<Texture> texture_;
    RefPtr<SpriteFrame> frame_;
    Rect rect_;  // texture pixels; its size is the size drawn (a solid sprite's rectangle too)
    // rect_'s texture coordinates, kept while uvValid_ and the texture's size is uvForWidth_ x
    // uvForHeight_ (a texture too wide for the count is worked out at every draw).
    float uv_[4] = {0, 1, 0, 1};  // u0, u1, v0, v1
    Vec2 trimOffset_;             // bottom-left of the drawn rectangle inside the content, y up
    uint16_t uvForWidth_ = 0, uvForHeight_ = 0;
    BlendMode blend_ = BlendMode::Alpha;
    bool flipX_ : 1 = false;
    bool flipY_ : 1 = false;
    bool uvValid_ : 1 = false;
    // Whether this object is a Sprite and not a subclass: -1 until the first visit finds out.
    int8_t plain_ = -1;
};

}  // namespace px
