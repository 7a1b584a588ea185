// The drawing seam: nodes submit quads in scene-graph order; a renderer draws them.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Gives the GPU a texture's pixels ahead of its first draw, as that draw would (whole or in
    // tiles), and lets a texture that can make its pixels again drop them. A loading screen
    // hands over pictures decoded ahead of need this way, one frame at a time, so that their
    // decoded and GPU copies never all live at once and the first frame drawing them uploads
    // nothing. Renderers that keep no GPU copies do nothing. Called outside a frame.
    virtual void prepareTexture(const Texture& /*texture*/) {}
    // Room for one quad's four corners (in Quad's corner order), written in place by the
    // caller and then kept by commitQuad(), so the hot path copies no Quad. While quads share a
    // texture and a blend mode they go into one open run of room without a virtual call.
    // nullptr when this renderer takes such a quad only through submit (the caller submits it
    // then). The room is valid until the next call on the renderer; cull first (cullsQuad),
    // since a reserved quad is always kept.
    QuadVertex* reserveQuad(const Texture* texture, BlendMode blend) {
        if (QuadVertex* room = roomInRun(texture, blend)) return room;
        return openRun(texture, blend);
    }
    // The same room when the open run has it, else nullptr (with no call: reserveQuad then
    // opens a run or says to submit).
    QuadVertex* roomInRun(const Texture* texture, BlendMode blend) const {
        return texture == runTexture_ && blend == runBlend_ && runNext_ != runEnd_ ? runNext_
                                                                                   : nullptr;
    }
    // Keeps the quad written into the last reserveQuad's room.
    void commitQuad() { runNext_ += 4; }

    // Whether a quad with these corners lies wholly outside the visible design rectangle of the
    // frame; such a quad is counted as culled and is not to be drawn. Always false for a
    // renderer that does not cull.
    bool cullsQuad(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
        if (!culls_) return false;
        // By value and without short cuts: the compiler keeps the corners in registers and
        // makes min/max instructions and no branches of them.
        auto lo = [](float a, float b) { return b < a ? b : a; };
        auto hi = [](float a, float b) { return a < b ? b : a; };
        const float minX = lo(lo(p0.x, p1.x), lo(p2.x, p3.x));
        const float maxX = hi(hi(p0.x, p1.x), hi(p2.x, p3.x));
        const float minY = lo(lo(p0.y, p1.y), lo(p2.y, p3.y));
        const float maxY = hi(hi(p0.y, p1.y), hi(p2.y, p3.y));
        const bool outside = (maxX < cullBox_[0]) | (minX > cullBox_[2]) | (maxY < cullBox_[1]) |
                             (minY > cullBox_[3]);
        // A branch: most quads are kept, and the count then stays off their path.
        if (outside) ++culled_;
        return outside;
    }
#if defined(__SSE2__)
    // The same test for corners held two to a register: {p0, p1} and {p2, p3}.
    bool cullsQuad(__m128 p01, __m128 p23) {
        if (!culls_) return false;
        __m128 lo = _mm_min_ps(p01, p23), hi = _mm_max_ps(p01, p23);
        lo = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));  // {min x, min y, ...}
        hi = _mm_max_ps(hi, _mm_movehl_ps(hi, hi));  // {max x, max y, ...}
        const __m128 box = _mm_loadu_ps(cullBox_);
        const __m128 out =
            _mm_or_ps(_mm_cmplt_ps(hi, box), _mm_cmpgt_ps(lo, _mm_movehl_ps(box, box)));
        const bool outside = (_mm_movemask_ps(out) & 3) != 0;
        if (outside) ++culled_;
        return outside;
    }
#endif

  protected:
    // Opens a run of room for quads of this texture and blend mode and returns its first
    // quad's room, or nullptr (the quad is then submitted). A renderer that has such room sets
    // the run's fields; this one has none.
    virtual QuadVertex* openRun(const Texture* /*texture*/, BlendMode /*blend*/) {
        return nullptr;
    }
    const Texture* runTexture_ = nullptr;
    BlendMode runBlend_ = BlendMode::Alpha;
    QuadVertex* runNext_ = nullptr;  // room of the next quad of the run
    QuadVertex* runEnd_ = nullptr;   // end of the run's room

    // Culling by the visible design rectangle, for renderers that turn it on in beginFrame.
    bool culls_ = false;
    float cullBox_[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
    int culled_ = 0;                   // quads culled since the renderer last reset the count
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
