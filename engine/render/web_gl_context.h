// The page's WebGL 1 context (GL ES 2 to the renderer) on a canvas element.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <memory>
#include <string>

#include "engine/render/gl_context.h"

namespace px {

class WebGlContext : public GlContext {
  public:
    // selector names the canvas ("#canvas"); nullptr with the reason in error when the
    // browser gives no WebGL.
    static std::unique_ptr<WebGlContext> create(const std::string& selector, std::string* error);
    ~WebGlContext() override;

    bool makeCurrent() override;
    // The browser shows the frame when the main-loop callback returns.
    void swapBuffers() override {}
    int drawableWidth() const override;
    int drawableHeight() const override;

  private:
    WebGlContext() = default;
    std::string selector_;
    int handle_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
};

}  // namespace px
