#include "engine/render/gles_renderer.h"

#include <GLES2/gl2.h>

#include <cstddef>
#include <utility>

#include "engine/platform/log.h"
#include "engine/render/gl_context.h"
#include "engine/render/quad_shader.h"

namespace px {

namespace {

// The GL name of a texture in one context, with the pixels' version it holds.
class GlTextureData : public TextureGpuData {
  public:
    GlTextureData(uint64_t context, GLuint name) : context(context), name(name) {}
    ~GlTextureData() override { gl::deleteObject(context, gl::ObjectKind::Texture, name); }
    uint64_t context;
    GLuint name;
    uint64_t version = 0;
    int width = 0, height = 0;
};

GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint okay = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &okay);
    if (!okay) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlesRenderer::GlesRenderer() {
    ok_ = init();
}

bool GlesRenderer::init() {
    contextId_ = gl::resolveCurrentContext(&adopted_);
    if (contextId_ == 0) {
        error_ = "GlesRenderer: no current GL context";
        return false;
    }
    GLuint vs = compile(GL_VERTEX_SHADER, quad_shader::kVertex, error_);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, quad_shader::kFragment, error_);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glBindAttribLocation(program_, quad_shader::kPosition, "a_position");
    glBindAttribLocation(program_, quad_shader::kTexCoord, "a_texCoord");
    glBindAttribLocation(program_, quad_shader::kColor, "a_color");
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        glGetProgramInfoLog(program_, sizeof log, nullptr, log);
        error_ = std::string("GlesRenderer: program link failed: ") + log;
        return false;
    }
    locProjection_ = glGetUniformLocation(program_, "u_projection");
    locSampler_ = glGetUniformLocation(program_, "u_texture");

    // Indices never change: quad i is the triangles (4i, 4i+1, 4i+2) and (4i+2, 4i+1, 4i+3).
    std::vector<uint16_t> indices(size_t(kMaxQuadsPerFlush) * 6);
    for (int i = 0; i < kMaxQuadsPerFlush; ++i) {
        auto base = uint16_t(i * 4);
        uint16_t* o = &indices[size_t(i) * 6];
        o[0] = base;
        o[1] = uint16_t(base + 1);
        o[2] = uint16_t(base + 2);
        o[3] = uint16_t(base + 2);
        o[4] = uint16_t(base + 1);
        o[5] = uint16_t(base + 3);
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vbo_);
    vertices_.resize(size_t(kMaxQuadsPerFlush) * 4);

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxTextureSize_ = maxSize;
    white_ = Texture::solid(1, 1, Color4B{255, 255, 255, 255}, "renderer-white");

    std::string glError = gl::errorString();
    if (!glError.empty()) {
        error_ = "GlesRenderer: setup failed: " + glError;
        return false;
    }
    return true;
}

GlesRenderer::~GlesRenderer() {
    gl::deleteObject(contextId_, gl::ObjectKind::Program, program_);
    gl::deleteObject(contextId_, gl::ObjectKind::Buffer, vbo_);
    gl::deleteObject(contextId_, gl::ObjectKind::Buffer, ibo_);
    white_.reset();    // while its context is still known
    adopted_.reset();  // then the adopted context ends, as far as GPU objects know
}

void GlesRenderer::beginFrame(const FrameSetup& setup) {
    quads_ = drawCalls_ = uploads_ = 0;
    quadCount_ = 0;
    batches_.clear();
    inFrame_ = ok_;
    if (!ok_) return;
    if (adopted_) adopted_->noteCurrent();

    // Other drawing (video, tools) may have changed any state since the last frame.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // The whole target takes the clear colour; whatever the viewport leaves out is the bars.
    glViewport(0, 0, setup.targetWidth, setup.targetHeight);
    const Color4B& c = setup.clearColor;
    glClearColor(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    int vw = setup.viewportWidth, vh = setup.viewportHeight;
    if (vw <= 0 || vh <= 0) {
        glViewport(0, 0, setup.targetWidth, setup.targetHeight);
    } else {
        glViewport(setup.viewportX, setup.viewportY, vw, vh);
    }

    glUseProgram(program_);
    const Rect& d = setup.visibleDesign;
    float sx = d.size.width > 0 ? 2.f / d.size.width : 0.f;
    float sy = d.size.height > 0 ? 2.f / d.size.height : 0.f;
    glUniform4f(locProjection_, sx, sy, -1.f - d.origin.x * sx, -1.f - d.origin.y * sy);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(locSampler_, 0);
    boundTexture_ = 0;
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_BLEND);
    blendKnown_ = false;

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(quad_shader::kPosition);
    glEnableVertexAttribArray(quad_shader::kTexCoord);
    glEnableVertexAttribArray(quad_shader::kColor);
    glVertexAttribPointer(quad_shader::kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(quad_shader::kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(quad_shader::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
}

void GlesRenderer::submit(const Quad& q) {
    if (!inFrame_) return;
    const Texture* t = q.texture ? q.texture : white_.get();
    if (t->width() <= 0 || t->height() <= 0) return;  // nothing to show
    if (t->width() > maxTextureSize_ || t->height() > maxTextureSize_) {
        if (!warnedTooLarge_) {
            warnedTooLarge_ = true;
            log("GlesRenderer: texture %s is %dx%d, larger than this GPU's %d: not drawn",
                t->name().c_str(), t->width(), t->height(), maxTextureSize_);
        }
        return;
    }
    if (quadCount_ == kMaxQuadsPerFlush) flush();
    if (batches_.empty() || batches_.back().texture != t || batches_.back().blend != q.blend) {
        batches_.push_back({t, q.blend, quadCount_, 0});
    }
    ++batches_.back().quadCount;
    Vertex* v = &vertices_[size_t(quadCount_) * 4];
    for (int i = 0; i < 4; ++i) {
        v[i] = {q.pos[i].x, q.pos[i].y, q.uv[i].x, q.uv[i].y,
                q.color.r,  q.color.g,  q.color.b, q.color.a};
    }
    ++quadCount_;
    ++quads_;
}

void GlesRenderer::endFrame() {
    if (inFrame_) flush();
    inFrame_ = false;
    drawCallsLast_ = drawCalls_;
    uploadsLast_ = uploads_;
    quadsLast_ = quads_;
}

void GlesRenderer::flush() {
    if (quadCount_ == 0) return;
    // One upload per flush into a freshly specified store, so the driver never waits for
    // draws still reading the previous contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(quadCount_) * 4 * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (const Batch& b : batches_) {
        GLuint name = textureName(b.texture);
        if (name != boundTexture_) {
            glBindTexture(GL_TEXTURE_2D, name);
            boundTexture_ = name;
        }
        applyBlend(b.blend);
        glDrawElements(GL_TRIANGLES, b.quadCount * 6, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(size_t(b.firstQuad) * 6 * sizeof(uint16_t)));
        ++drawCalls_;
    }
    quadCount_ = 0;
    batches_.clear();
}

void GlesRenderer::applyBlend(BlendMode mode) {
    if (blendKnown_ && mode == currentBlend_) return;
    // Colours are straight (not premultiplied). Destination alpha accumulates coverage so an
    // opaque background stays opaque in screenshots.
    if (mode == BlendMode::Additive) {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE);
    } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    currentBlend_ = mode;
    blendKnown_ = true;
}

unsigned GlesRenderer::glTextureName(const Texture& texture) {
    auto* data = dynamic_cast<GlTextureData*>(texture.gpuData());
    return data && data->context == gl::currentContextId() ? data->name : 0;
}

unsigned GlesRenderer::textureName(const Texture* texture) {
    // The GPU slot is a cache of the pixels, not part of the picture, so a const texture may
    // fill it.
    auto* mutableTexture = const_cast<Texture*>(texture);
    auto* data = dynamic_cast<GlTextureData*>(texture->gpuData());
    if (data && data->context != contextId_) data = nullptr;  // made by another context
    if (!data) {
        GLuint name = 0;
        glGenTextures(1, &name);
        auto fresh = std::make_unique<GlTextureData>(contextId_, name);
        data = fresh.get();
        mutableTexture->setGpuData(std::move(fresh));
        glBindTexture(GL_TEXTURE_2D, name);
        // Non-power-of-two sizes are allowed in ES 2 with clamping and without mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        boundTexture_ = name;
    }
    if (data->version != texture->version()) {
        if (boundTexture_ != data->name) {
            glBindTexture(GL_TEXTURE_2D, data->name);
            boundTexture_ = data->name;
        }
        // Rows are stored top first, so texture row 0 (v = 0) is the picture's top row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const void* pixels = texture->pixels().data();
        if (data->width == texture->width() && data->height == texture->height()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture->width(), texture->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, pixels);
        }
        data->width = texture->width();
        data->height = texture->height();
        data->version = texture->version();
        ++uploads_;
    }
    return data->name;
}

}  // namespace px
