// The GL ES 2 context of an SDL2 window: the renderer's context on desktop hosts.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <memory>
#include <string>

#include "engine/render/gl_context.h"

struct SDL_Window;

namespace px {

class SdlGlContext : public GlContext {
  public:
    // Asks SDL for an ES 2.0 profile, RGBA8, depth 24 and stencil 8 with double buffering.
    // Call after SDL_Init(SDL_INIT_VIDEO) and before creating the window (the window must
    // carry SDL_WINDOW_OPENGL).
    static void setWindowAttributes();
    // Makes a context for the window, makes it current and turns vsync on (if the driver
    // allows). Returns nullptr with the reason in *error on failure. The window outlives it.
    static std::unique_ptr<SdlGlContext> create(SDL_Window* window, std::string* error = nullptr);
    ~SdlGlContext() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    int drawableWidth() const override;
    int drawableHeight() const override;
    bool vsync() const { return vsync_; }

  private:
    SdlGlContext() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool vsync_ = false;
};

}  // namespace px
