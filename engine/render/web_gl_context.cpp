/*
 * Creates a WebGL context on the canvas that a selector names and offers it through the engine's
 * context interface. create stores the selector and the handle before makeCurrent, which needs the
 * handle; the size methods look the canvas up by selector on each call, so they follow a resize.
 * The object owns the context and destroys it, also when create fails after making it.
 */
#include "engine/render/web_gl_context.h"

#include <emscripten/html5.h>

namespace px {

std::unique_ptr<WebGlContext> WebGlContext::create(const std::string& selector,
                                                   std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    // With alpha off the canvas is opaque, so alpha values left by blending do not let the page
    // show through.
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = true;
    attrs.antialias = false;
    attrs.premultipliedAlpha = false;
    // Kept so that a screenshot of the page (the browser test) sees the last frame.
    attrs.preserveDrawingBuffer = true;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE h = emscripten_webgl_create_context(selector.c_str(), &attrs);
    // Valid handles are positive; zero or a negative value is a failure, and that code goes into
    // the message.
    if (h <= 0) {
        if (error) *error = "WebGL context on " + selector + ": error " + std::to_string(int(h));
        return nullptr;
    }
    std::unique_ptr<WebGlContext> out(new WebGlContext);
    out->selector_ = selector;
    out->handle_ = int(h);
    if (!out->makeCurrent()) {
        if (error) *error = "WebGL context on " + selector + ": make current failed";
        return nullptr;
    }
    return out;
}

WebGlContext::~WebGlContext() {
    markDestroyed();
    if (handle_) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(handle_));
}

bool WebGlContext::makeCurrent() {
    if (emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(handle_)) !=
        EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    // Reached only after the browser call succeeded, so the base class is not told of a failed
    // switch.
    markCurrent();
    return true;
}

int WebGlContext::drawableWidth() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(selector_.c_str(), &w, &h);
    return w;
}

int WebGlContext::drawableHeight() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(selector_.c_str(), &w, &h);
    return h;
}

}  // namespace px
