// The real renderer: draws the frame's quads with OpenGL ES 2, batching consecutive quads that
// share a texture and a blend mode.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/render/gl_context.h"

namespace px {

class GlTextureData;

// Draws into whatever framebuffer is bound when beginFrame runs (the window's, or an
// OffscreenTarget's). Needs a current GL context for its whole life, made by a GlContext or by
// a host (then adopted for the renderer's life); made and destroyed on the thread that owns
// it. Textures are uploaded on first use and again when their version changes; a texture
// submitted must live until endFrame.
class GlesRenderer : public Renderer {
  public:
    GlesRenderer();
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // False when the shaders or buffers could not be made; error() says why. A renderer that
    // is not ok draws nothing.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Clears the whole target to the clear colour (the bars) and maps visibleDesign onto the
    // viewport. viewportX/Y are measured from the bottom-left corner of the target.
    void beginFrame(const FrameSetup& setup) override;
    void submit(const Quad& quad) override;
    void endFrame() override;
    void prepareTexture(const Texture& texture) override;

    // Figures of the last completed frame.
    int drawCallsLastFrame() const { return drawCallsLast_; }
    int quadsLastFrame() const { return quadsLast_; }
    int textureUploadsLastFrame() const { return uploadsLast_; }
    // Quads left out because they lay wholly outside the visible design rectangle.
    int culledQuadsLastFrame() const { return culledLast_; }

    // The largest texture side used from now on: the GPU's own, or a smaller one to try what
    // a lesser GPU would do (0 goes back to the GPU's). Larger pictures are drawn in tiles.
    void setMaxTextureSize(int side);
    int maxTextureSize() const { return maxTextureSize_; }

    // Quads one draw call can hold (16-bit indices).
    static constexpr int kMaxQuadsPerFlush = 16384;

    // The GL name holding this texture's pixels in the current context (0 if never uploaded
    // there). For code that samples engine textures with its own shaders.
    static unsigned glTextureName(const Texture& texture);

  private:
    using Vertex = QuadVertex;
    struct Batch {
        const Texture* texture;  // never null: solid quads use the white texture
        int tile;                // -1: the whole texture; else a tile of a large one
        BlendMode blend;
        int firstQuad;
        int quadCount;
    };

    bool init();
    void flush();
    unsigned textureName(const Texture* texture, int tile);
    void uploadWhole(const Texture& texture, GlTextureData& data);
    void uploadTiles(const Texture& texture, GlTextureData& data);
    void addQuad(const Quad& quad, const Texture* texture, int tile, const Vec2* uv);
    // A quad of a picture larger than maxTextureSize(): one quad per tile it covers.
    void submitTiled(const Quad& quad, const Texture* texture);
    void applyBlend(BlendMode mode);
    // Pictures within the largest texture side are written in place; larger ones (tiles) and
    // empty ones go through submit.
    QuadVertex* openRun(const Texture* texture, BlendMode blend) override;
    // Counts the quads written into the open run as kept, and closes it.
    void closeRun();

    bool ok_ = false;
    std::string error_;
    uint64_t contextId_ = 0;
    std::unique_ptr<AdoptedGlContext> adopted_;  // set when drawing in a host's context
    unsigned program_ = 0, vbo_ = 0, ibo_ = 0;
    int locProjection_ = -1, locSampler_ = -1;
    RefPtr<Texture> white_;
    int maxTextureSize_ = 0, gpuMaxTextureSize_ = 0;

    bool inFrame_ = false;
    std::vector<Vertex> vertices_;  // kMaxQuadsPerFlush quads, quadCount_ of them in use
    int quadCount_ = 0;
    std::vector<Batch> batches_;
    bool blendKnown_ = false;
    BlendMode currentBlend_ = BlendMode::Alpha;
    unsigned boundTexture_ = 0;

    int drawCalls_ = 0, uploads_ = 0, quads_ = 0;
    int drawCallsLast_ = 0, uploadsLast_ = 0, quadsLast_ = 0, culledLast_ = 0;
};

}  // namespace px
