/*
 * Ties an SDL window's GL context to the engine's context interface. create stores the window and
 * context handles first, because makeCurrent and the other methods work from them. makeCurrent and
 * the destructor also notify the base class, through markCurrent and markDestroyed. The window is
 * borrowed, while the context is owned and deleted here.
 */
#include "engine/render/sdl_gl_context.h"

#include <SDL.h>

namespace px {

void SdlGlContext::setWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<SdlGlContext> SdlGlContext::create(SDL_Window* window, std::string* error) {
    if (!window) {
        if (error) *error = "SDL GL context: no window";
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error) *error = std::string("SDL GL context: ") + SDL_GetError();
        return nullptr;
    }
    // From here the object owns the context, so a failed makeCurrent below deletes it on return,
    // after the error text has been read.
    std::unique_ptr<SdlGlContext> out(new SdlGlContext);
    out->window_ = window;
    out->context_ = context;
    // Where SDL drives EGL its context handle is the EGLContext.
    out->setNativeHandle(context);
    if (!out->makeCurrent()) {
        if (error) *error = std::string("SDL GL context: make current failed: ") + SDL_GetError();
        return nullptr;
    }
    // The swap interval applies to the current context, so this follows makeCurrent. SDL returns 0
    // when it accepts the interval; a refusal only leaves vsync_ false.
    out->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    return out;
}

SdlGlContext::~SdlGlContext() {
    markDestroyed();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool SdlGlContext::makeCurrent() {
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) return false;
    markCurrent();
    return true;
}

void SdlGlContext::swapBuffers() {
    SDL_GL_SwapWindow(window_);
}

int SdlGlContext::drawableWidth() const {
    // This size is in pixels, which can exceed the window's size on high-density displays.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int SdlGlContext::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

}  // namespace px
