// The drawing seam: nodes submit quads in scene-graph order; a renderer draws them.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>

#include "engine/core/geometry.h"
#include "engine/core/texture.h"

namespace px {

enum class BlendMode : uint8_t { Alpha, Additive };

// One textured (or, with texture == nullptr, solid) quad in design coordinates.
// Vertices: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right of the picture.
// uv: texture coordinates in 0..1, v = 0 at the top row of the texture.
struct Quad {
    Vec2 pos[4];
    Vec2 uv[4];
    Color4B color;  // multiplies the texel; alpha carries the node's opacity
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Alpha;
};

// One corner of a quad as a renderer stores it for the GPU.
struct QuadVertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// What one frame maps: the design rectangle that fills the target's viewport.
struct FrameSetup {
    Rect visibleDesign;   // design-space rectangle shown
    int targetWidth = 0;  // pixels of the render target
    int targetHeight = 0;
    int viewportX = 0, viewportY = 0;  // viewport inside the target (bars around it)
    int viewportWidth = 0, viewportHeight = 0;
    Color4B clearColor{0, 0, 0, 255};
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const FrameSetup& setup) = 0;
    // Quads are drawn in submission order; a renderer may batch consecutive quads that share
    // texture and blend mode.
    virtual void submit(const Quad& quad) = 0;
    virtual void endFrame() = 0;
    // Room for one quad's four corners (in Quad's corner order), written in place by the
    // caller and then kept by commitQuad(), so the hot path copies no Quad. nullptr when this
    // renderer takes such a quad only through submit (the caller submits it then). The room
    // is valid until the next call on the renderer.
    virtual QuadVertex* reserveQuad(const Texture* /*texture*/, BlendMode /*blend*/) {
        return nullptr;
    }
    // Keeps the quad written into the last reserveQuad's room.
    virtual void commitQuad() {}
};

// Draws nothing; counts what it was given. The renderer of logic tests.
class NullRenderer : public Renderer {
  public:
    void beginFrame(const FrameSetup&) override {
        ++frames;
        quadsLastFrame = 0;
    }
    void submit(const Quad&) override { ++quadsLastFrame; }
    void endFrame() override {}
    int frames = 0;
    int quadsLastFrame = 0;
};

}  // namespace px
