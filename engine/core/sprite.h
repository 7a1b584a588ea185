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
        uvForWidth_ = -1;
    }
    void setFlippedY(bool f) {
        flipY_ = f;
        uvForWidth_ = -1;
    }
    void setBlendMode(BlendMode b) { blend_ = b; }

    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

  private:
    // Works out the texture coordinates of rect_ (flips applied) for a texture of this size.
    void updateUv(int textureWidth, int textureHeight);
    // Hands the quad with these corners (in Quad's order) to the renderer as a Quad: the way
    // for renderers without room to write into, and for pictures drawn in tiles.
    [[gnu::noinline]] void submitQuad(Renderer& r, const Vec2* corners, uint8_t opacity) const;

    // What draw() reads, together: right after the node's drawing block, so that these share
    // its two cache lines (see Node).
    Size drawnSize_;
    Vec2 trimOffset_;  // bottom-left of the drawn rectangle inside the content, y up
    RefPtr<Texture> texture_;
    // rect_'s texture coordinates, kept while the texture's size is uvForWidth_ x uvForHeight_
    // (-1: to be worked out again, after any change of texture, rectangle or flip).
    float uv_[4] = {0, 1, 0, 1};  // u0, u1, v0, v1
    int uvForWidth_ = -1, uvForHeight_ = -1;
    BlendMode blend_ = BlendMode::Alpha;
    bool flipX_ = false, flipY_ = false;
    Rect rect_;  // texture pixels
    RefPtr<SpriteFrame> frame_;
};

}  // namespace px
