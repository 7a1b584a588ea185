/*
 * Builds a framebuffer with one colour attachment, lets drawing be sent to it and copies its
 * pixels back to memory. The constructor does all the GL setup and sets ok_ only after its last
 * check; until then bind, unbind and readPixels make no GL calls. bind keeps the framebuffer it
 * replaces in previousFramebuffer_, a single slot that unbind puts back, so the two go in pairs
 * and are not nested on one target. readPixels saves the binding in a local instead, so it works
 * inside or outside such a pair.
 */
#include "engine/render/offscreen_target.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/render/gl_context.h"

namespace px {

OffscreenTarget::OffscreenTarget(int width, int height, Storage storage)
    : width_(width), height_(height), contextId_(gl::currentContextId()) {
    if (contextId_ == 0) {
        error_ = "OffscreenTarget: no current GL context";
        return;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        error_ = "OffscreenTarget: unsupported size " + std::to_string(width) + "x" +
                 std::to_string(height);
        return;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (storage == Storage::Texture) {
        GLint previousTexture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter expects mipmaps, and only level 0 is made here. Clamping
        // also lets sizes that are not powers of two be sampled in ES 2.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    } else {
        // RGBA8 renderbuffers are an ES 2 extension; RGBA4 would lose precision, so the
        // extension's format is asked for and the completeness check below reports a refusal.
        constexpr GLenum kRgba8 = 0x8058;  // GL_RGBA8_OES
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, kRgba8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  renderbuffer_);
    }
    // The check looks at the bound framebuffer, so it runs before the caller's binding is
    // restored, which then happens on success and failure alike.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error_ = "OffscreenTarget: framebuffer incomplete (status " + std::to_string(status) + ")";
        return;
    }
    std::string glError = gl::errorString();
    if (!glError.empty()) {
        error_ = "OffscreenTarget: " + glError;
        return;
    }
    ok_ = true;
}

OffscreenTarget::~OffscreenTarget() {
    // A name that was never generated is still 0: a target has a texture or a renderbuffer, not
    // both, and an early return leaves neither.
    gl::deleteObject(contextId_, gl::ObjectKind::Framebuffer, framebuffer_);
    gl::deleteObject(contextId_, gl::ObjectKind::Texture, texture_);
    gl::deleteObject(contextId_, gl::ObjectKind::Renderbuffer, renderbuffer_);
}

void OffscreenTarget::bind() {
    if (!ok_) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    previousFramebuffer_ = previous;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void OffscreenTarget::unbind() {
    if (!ok_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer_));
}

std::vector<uint8_t> OffscreenTarget::readPixels() {
    std::vector<uint8_t> out(size_t(width_) * size_t(height_) * 4);
    if (!ok_) return out;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Rows are width_ * 4 bytes, already a multiple of 4, so this alignment adds no padding and
    // bottomUp is exactly large enough.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> bottomUp(out.size());
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // GL's first row is the bottom one; pictures are stored top first.
    size_t row = size_t(width_) * 4;
    // With height_ 3, y = 0, 1, 2 copies source rows 2, 1, 0.
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&out[size_t(y) * row], &bottomUp[size_t(height_ - 1 - y) * row], row);
    }
    return out;
}

}  // namespace px
