// A headless GL ES 2 context: EGL on Mesa's surfaceless platform, no window system needed.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <memory>
#include <string>

#include "engine/render/gl_context.h"

namespace px {

// Draws only into framebuffer objects (see OffscreenTarget). Used by tests, benchmarks and
// screenshot tools; works with a software rasteriser.
class EglSurfacelessContext : public GlContext {
  public:
    // Makes the context and makes it current. Returns nullptr and a readable reason in *error
    // when the platform, the display or an ES 2 context is unavailable.
    static std::unique_ptr<EglSurfacelessContext> create(std::string* error = nullptr);
    ~EglSurfacelessContext() override;

    bool makeCurrent() override;
    void swapBuffers() override {}
    int drawableWidth() const override { return 0; }
    int drawableHeight() const override { return 0; }

  private:
    EglSurfacelessContext() = default;
    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
};

}  // namespace px
