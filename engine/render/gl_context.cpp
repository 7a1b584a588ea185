/*
 * Gives each GlContext an id and uses it to decide when a GL object name may be deleted. A name
 * released while its context is current on the calling thread is deleted at once; otherwise it
 * waits in the registry until markCurrent() flushes it, or is dropped if the context has ended.
 * The registry is shared by all threads under a mutex, while the record of the current context is
 * kept per thread. Contexts made outside the engine join the same scheme by being adopted.
 */
#include "engine/render/gl_context.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace px {

namespace {

// The same number can name both a texture and a buffer, so the kind is kept to pick the right
// delete call.
struct Pending {
    gl::ObjectKind kind;
    GLuint name;
};

// Textures may be released on any thread, so the tables are locked.
struct Registry {
    std::mutex mutex;
    // Starts at 1 because 0 means no current context. Ids are not reused, so an old id cannot
    // match a newer context.
    uint64_t nextId = 1;
    std::unordered_set<uint64_t> alive;
    std::unordered_map<uint64_t, std::vector<Pending>> pending;
};

// GL contexts are current per thread; a texture released on another thread defers its delete.
thread_local uint64_t tCurrent = 0;
// Native handle that goes with tCurrent; resolveCurrentContext() compares it with EGL's answer to
// notice a bind made outside the engine.
thread_local void* tCurrentNative = nullptr;

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: textures may die during exit
    return *r;
}

void deleteNow(gl::ObjectKind kind, GLuint name) {
    switch (kind) {
        case gl::ObjectKind::Texture:
            glDeleteTextures(1, &name);
            break;
        case gl::ObjectKind::Buffer:
            glDeleteBuffers(1, &name);
            break;
        case gl::ObjectKind::Framebuffer:
            glDeleteFramebuffers(1, &name);
            break;
        case gl::ObjectKind::Renderbuffer:
            glDeleteRenderbuffers(1, &name);
            break;
        case gl::ObjectKind::Program:
            glDeleteProgram(name);
            break;
    }
}

}  // namespace

GlContext::GlContext() {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    id_ = r.nextId++;
    r.alive.insert(id_);
}

GlContext::~GlContext() {
    markDestroyed();
}

// The native context must already be current on this thread, since the flush issues GL calls
// straight away.
void GlContext::markCurrent() {
    tCurrent = id_;
    tCurrentNative = native_;
    gl::flushDeferredDeletions();
}

void GlContext::markDestroyed() {
    // Subclass destructors call this and the base destructor calls it again, so a repeat has to do
    // nothing.
    if (destroyed_) return;
    destroyed_ = true;
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.alive.erase(id_);
    r.pending.erase(id_);
    if (tCurrent == id_) {
        tCurrent = 0;
        tCurrentNative = nullptr;
    }
}

std::unique_ptr<AdoptedGlContext> AdoptedGlContext::adoptCurrent() {
    EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) return nullptr;
    std::unique_ptr<AdoptedGlContext> out(new AdoptedGlContext);
    out->setNativeHandle(context);
    out->display_ = eglGetCurrentDisplay();
    out->draw_ = eglGetCurrentSurface(EGL_DRAW);
    out->read_ = eglGetCurrentSurface(EGL_READ);
    out->markCurrent();
    return out;
}

AdoptedGlContext::~AdoptedGlContext() {
    markDestroyed();
}

bool AdoptedGlContext::makeCurrent() {
    if (!eglMakeCurrent(display_, draw_, read_, nativeHandle())) return false;
    markCurrent();
    return true;
}

void AdoptedGlContext::noteCurrent() {
    // Checking EGL's current context first keeps the flush in markCurrent() from deleting this
    // context's names inside another one.
    if (tCurrent != id() && eglGetCurrentContext() == nativeHandle()) markCurrent();
}

int AdoptedGlContext::drawableWidth() const {
    EGLint w = 0;
    if (draw_ == EGL_NO_SURFACE || !eglQuerySurface(display_, draw_, EGL_WIDTH, &w)) return 0;
    return w;
}

int AdoptedGlContext::drawableHeight() const {
    EGLint h = 0;
    if (draw_ == EGL_NO_SURFACE || !eglQuerySurface(display_, draw_, EGL_HEIGHT, &h)) return 0;
    return h;
}

namespace gl {

uint64_t currentContextId() {
    return tCurrent;
}

uint64_t resolveCurrentContext(std::unique_ptr<AdoptedGlContext>* adopted) {
    EGLContext native = eglGetCurrentContext();
    // A context made current behind the engine's back is adopted. (Under GLX an engine
    // context has no EGL handle and EGL reports none current: the engine's record stands.)
    if (native != EGL_NO_CONTEXT && native != tCurrentNative) {
        *adopted = AdoptedGlContext::adoptCurrent();
        return *adopted ? (*adopted)->id() : 0;
    }
    return tCurrent;
}

bool contextAlive(uint64_t contextId) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.alive.count(contextId) != 0;
}

void deleteObject(uint64_t contextId, ObjectKind kind, unsigned name) {
    // GL never hands out 0 as an object name, so releasing something that was never created ends
    // here.
    if (name == 0) return;
    auto& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.alive.count(contextId)) return;  // the names died with their context
        if (tCurrent != contextId) {
            r.pending[contextId].push_back({kind, name});
            return;
        }
    }
    // Reached only when contextId is current on this thread; the lock is already released, so
    // other threads do not wait on the driver.
    deleteNow(kind, name);
}

void flushDeferredDeletions() {
    std::vector<Pending> todo;
    {
        if (tCurrent == 0) return;
        auto& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.pending.find(tCurrent);
        if (it == r.pending.end()) return;
        // Taking the whole list under the lock and erasing its entry lets the GL calls run
        // unlocked, with each queued entry handled once.
        todo.swap(it->second);
        r.pending.erase(it);
    }
    for (const auto& p : todo) deleteNow(p.kind, p.name);
}

std::string errorString() {
    // glGetError clears the flag it returns, so a second call reports another recorded error or
    // gives an empty string.
    GLenum e = glGetError();
    switch (e) {
        case GL_NO_ERROR:
            return {};
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "GL error " + std::to_string(e);
    }
}

}  // namespace gl
}  // namespace px
