#include "engine/render/gl_context.h"

#include <GLES2/gl2.h>

#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace px {

namespace {

struct Pending {
    gl::ObjectKind kind;
    GLuint name;
};

// Textures may be released on any thread, so the tables are locked.
struct Registry {
    std::mutex mutex;
    uint64_t nextId = 1;
    std::unordered_set<uint64_t> alive;
    std::unordered_map<uint64_t, std::vector<Pending>> pending;
};

// GL contexts are current per thread; a texture released on another thread defers its delete.
thread_local uint64_t tCurrent = 0;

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

void GlContext::markCurrent() {
    tCurrent = id_;
    gl::flushDeferredDeletions();
}

void GlContext::markDestroyed() {
    if (destroyed_) return;
    destroyed_ = true;
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.alive.erase(id_);
    r.pending.erase(id_);
    if (tCurrent == id_) tCurrent = 0;
}

namespace gl {

uint64_t currentContextId() {
    return tCurrent;
}

bool contextAlive(uint64_t contextId) {
    auto& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.alive.count(contextId) != 0;
}

void deleteObject(uint64_t contextId, ObjectKind kind, unsigned name) {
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
        todo.swap(it->second);
        r.pending.erase(it);
    }
    for (const auto& p : todo) deleteNow(p.kind, p.name);
}

std::string errorString() {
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
