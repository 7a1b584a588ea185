// GL contexts and the bookkeeping that lets GPU objects outlive the context that made them.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <string>

namespace px {

// A GL ES 2 context the renderer draws with. Every context made by the engine registers itself
// with a process-unique id; GPU objects remember that id so that deleting them after their
// context is gone is a no-op instead of a call into a dead context.
class GlContext {
  public:
    GlContext();
    virtual ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes this context current on the calling thread.
    virtual bool makeCurrent() = 0;
    // Shows the frame drawn into the default framebuffer (no-op without a window).
    virtual void swapBuffers() = 0;
    // Pixel size of the default framebuffer (0 x 0 without a window).
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;

    uint64_t id() const { return id_; }

  protected:
    // Subclasses call this after a successful make-current so deferred deletions can run.
    void markCurrent();
    // Subclasses call this before destroying the native context: GPU objects still holding
    // names from it will not touch GL any more.
    void markDestroyed();

  private:
    uint64_t id_;
    bool destroyed_ = false;
};

namespace gl {

// Id of the engine context current on the calling thread (0: none).
uint64_t currentContextId();
// Whether the context with this id still exists.
bool contextAlive(uint64_t contextId);
// Deletes a texture / buffer / framebuffer / renderbuffer / program name made in contextId:
// now if that context is current, at its next make-current otherwise, never if it is gone.
enum class ObjectKind : uint8_t { Texture, Buffer, Framebuffer, Renderbuffer, Program };
void deleteObject(uint64_t contextId, ObjectKind kind, unsigned name);
// Runs the deletions deferred for the current context.
void flushDeferredDeletions();

// Text of the last GL error, or empty (for error messages).
std::string errorString();

}  // namespace gl
}  // namespace px
