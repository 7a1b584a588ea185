/*
 * Builds an OpenGL ES 2 context that has no window or surface and binds it on the calling thread.
 * create() goes from the extension checks through display, config and context to the first
 * makeCurrent(); a step it cannot get past stores a reason and yields nullptr. A successful bind
 * is reported to the base class through markCurrent(), which also runs deletions deferred for this
 * context. On destruction the id is retired before the native context goes.
 */
#include "engine/render/egl_surfaceless_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace px {

namespace {

std::string eglErrorName(EGLint e) {
    switch (e) {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "EGL error 0x%04x", unsigned(e));
            return buf;
        }
    }
}

bool hasExtension(const char* list, const char* name) {
    // eglQueryString returns null when the query fails, which counts here as having no extensions.
    if (!list) return false;
    size_t n = std::strlen(name);
    // A bare strstr would accept a name that is only part of a longer one, so a hit must lie
    // between spaces or the ends of the list. Looking for "EGL_foo" in "EGL_foo_bar EGL_foo", the
    // first hit is followed by '_' and skipped, and the second ends the list and matches.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk) return true;
    }
    return false;
}

bool fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

}  // namespace

std::unique_ptr<EglSurfacelessContext> EglSurfacelessContext::create(std::string* error) {
    // Client extensions are queried without a display; a driver without them cannot offer the
    // surfaceless platform.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        fail(error, "EGL surfaceless platform unavailable (no EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    // An extension entry point need not be exported by the EGL library, so it is looked up at run
    // time.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        fail(error, "EGL surfaceless: eglGetPlatformDisplayEXT not found");
        return nullptr;
    }
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        fail(error, "EGL surfaceless: no display (" + eglErrorName(eglGetError()) + ")");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        fail(error, "EGL surfaceless: eglInitialize failed (" + eglErrorName(eglGetError()) + ")");
        return nullptr;
    }
    const char* displayExt = eglQueryString(display, EGL_EXTENSIONS);
    if (!hasExtension(displayExt, "EGL_KHR_surfaceless_context")) {
        eglTerminate(display);
        fail(error, "EGL surfaceless: EGL_KHR_surfaceless_context missing");
        return nullptr;
    }
    // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
    // so this has to come before it.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        eglTerminate(display);
        fail(error, "EGL surfaceless: OpenGL ES API unavailable");
        return nullptr;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so count is checked as well.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0) {
        // Without a config, a configless context still renders into framebuffer objects.
        if (!hasExtension(displayExt, "EGL_KHR_no_config_context") &&
            !hasExtension(displayExt, "EGL_MESA_configless_context")) {
            eglTerminate(display);
            fail(error, "EGL surfaceless: no ES 2 config");
            return nullptr;
        }
        // Null is the "no config" value that either of these extensions lets eglCreateContext
        // accept.
        config = nullptr;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        // The error is read before eglTerminate because every EGL call replaces the thread's
        // stored error code.
        std::string why = eglErrorName(eglGetError());
        eglTerminate(display);
        fail(error, "EGL surfaceless: cannot create an ES 2 context (" + why + ")");
        return nullptr;
    }
    std::unique_ptr<EglSurfacelessContext> out(new EglSurfacelessContext);
    out->display_ = display;
    out->context_ = context;
    // The handle must be set before makeCurrent(): markCurrent() copies it into the thread's
    // record, and without it resolveCurrentContext() would take this context for a foreign one and
    // adopt it.
    out->setNativeHandle(context);
    if (!out->makeCurrent()) {
        fail(error, "EGL surfaceless: eglMakeCurrent failed (" + eglErrorName(eglGetError()) + ")");
        return nullptr;
    }
    return out;
}

EglSurfacelessContext::~EglSurfacelessContext() {
    markDestroyed();
    if (context_) {
        // EGL puts off destroying a context that is still current, so it is unbound from this
        // thread first.
        if (eglGetCurrentContext() == context_) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display_, context_);
    }
    // The display is shared by every context of the process (EGL returns the same handle), so
    // it is left initialised: terminating it would break any other context still alive.
}

bool EglSurfacelessContext::makeCurrent() {
    // Binding without surfaces relies on EGL_KHR_surfaceless_context, which create() has checked.
    // On failure the engine's record of the current context stays as it was.
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
    markCurrent();
    return true;
}

}  // namespace px
