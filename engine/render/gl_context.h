// GL contexts and the bookkeeping that lets GPU objects outlive the context that made them.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <memory>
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
    // The native context (an EGLContext where EGL is used underneath), or nullptr.
    void* nativeHandle() const { return native_; }

  protected:
    void setNativeHandle(void* handle) { native_ = handle; }
    // Subclasses call this after a successful make-current so deferred deletions can run.
    void markCurrent();
    // Subclasses call this before destroying the native context: GPU objects still holding
    // names from it will not touch GL any more.
    void markDestroyed();

  private:
    uint64_t id_;
    void* native_ = nullptr;
    bool destroyed_ = false;
};

// A context some other code made and made current, such as the one an Android GL view gives
// the library. It is not destroyed here. Since nothing tells us when such a context goes away
// (or whether a later one reuses its handle), its life as far as GPU objects know ends with
// this object: names made in it and released afterwards are left to the context rather than
// deleted, which may leak them but never deletes a name of some other context.
class AdoptedGlContext : public GlContext {
  public:
    // Wraps the EGL context current on the calling thread; nullptr when there is none.
    static std::unique_ptr<AdoptedGlContext> adoptCurrent();
    ~AdoptedGlContext() override;

    // Binds the same display, surfaces and context again.
    bool makeCurrent() override;
    // Records that the owner has made this context current again on the calling thread (so
    // releases made in it are not deferred); does nothing if another context is current.
    void noteCurrent();
    // The owner of the context shows the frames.
    void swapBuffers() override {}
    int drawableWidth() const override;
    int drawableHeight() const override;

  private:
    AdoptedGlContext() = default;
    void* display_ = nullptr;
    void* draw_ = nullptr;
    void* read_ = nullptr;
};

namespace gl {

// Id of the engine context current on the calling thread (0: none), as last made current
// through a GlContext.
uint64_t currentContextId();
// The engine context to draw with on this thread: the current engine context when the native
// current context is its own, else an AdoptedGlContext for a current context made elsewhere
// (stored in *adopted, which the caller keeps for as long as it uses the id), else 0.
uint64_t resolveCurrentContext(std::unique_ptr<AdoptedGlContext>* adopted);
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
