// A framebuffer object to draw into without a window, and reading its pixels back.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace px {

// An RGBA8 colour buffer of any size, backed by a texture (so it can also be sampled) or by a
// renderbuffer. Needs a current GL context; safe to destroy after the context is gone.
class OffscreenTarget {
  public:
    enum class Storage : uint8_t { Texture, Renderbuffer };

    OffscreenTarget(int width, int height, Storage storage = Storage::Texture);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False when the framebuffer is incomplete or the size is not supported; error() says why.
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Makes this the framebuffer that drawing goes to; unbind() restores the one bound before.
    void bind();
    void unbind();
    // The colour buffer as RGBA8, rows top to bottom (width * height * 4 bytes). Binds the
    // target while reading and restores the previous binding.
    std::vector<uint8_t> readPixels();
    // GL name of the colour texture (0 with renderbuffer storage).
    unsigned colorTexture() const { return texture_; }

  private:
    int width_, height_;
    bool ok_ = false;
    std::string error_;
    uint64_t contextId_ = 0;
    unsigned framebuffer_ = 0, texture_ = 0, renderbuffer_ = 0;
    int previousFramebuffer_ = 0;
};

}  // namespace px
