#include "engine/render/gles_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "engine/platform/log.h"
#include "engine/render/gl_context.h"
#include "engine/render/quad_shader.h"
#include "engine/resources/texture_cache.h"

namespace px {

// The GL name of a texture in one context, with the pixels' version it holds.
class GlTextureData : public TextureGpuData {
  public:
    GlTextureData(uint64_t context, GLuint name) : context(context), name(name) {}
    ~GlTextureData() override {
        gl::deleteObject(context, gl::ObjectKind::Texture, name);
        for (GLuint tile : tiles) gl::deleteObject(context, gl::ObjectKind::Texture, tile);
    }
    uint64_t context;
    GLuint name;                // the whole picture, when it fits
    std::vector<GLuint> tiles;  // row by row, when it is larger than the GPU allows
    int tileSide = 0;
    uint64_t version = 0;
    int width = 0, height = 0;
};

namespace {

// How a picture larger than the GPU allows is cut: tiles of `step` texels each, stored with a
// one-texel border where a neighbour lies, so a stored tile is at most `side` wide.
struct TileGrid {
    int step, cols, rows;
};
TileGrid tileGrid(int w, int h, int side) {
    const int step = std::max(1, side - 2);
    return {step, (w + step - 1) / step, (h + step - 1) / step};
}
struct TileSpan {
    int first, size;
};
TileSpan storedSpan(int from, int to, int total) {
    const int a = std::max(0, from - 1), b = std::min(total, to + 1);
    return {a, b - a};
}

void setTextureParameters() {
    // Non-power-of-two sizes are allowed in ES 2 with clamping and without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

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
    TextureCache::noteGpuRenderer(+1);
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
    maxTextureSize_ = gpuMaxTextureSize_ = maxSize;
    white_ = Texture::solid(1, 1, Color4B{255, 255, 255, 255}, "renderer-white");

    std::string glError = gl::errorString();
    if (!glError.empty()) {
        error_ = "GlesRenderer: setup failed: " + glError;
        return false;
    }
    return true;
}

GlesRenderer::~GlesRenderer() {
    TextureCache::noteGpuRenderer(-1);
    gl::deleteObject(contextId_, gl::ObjectKind::Program, program_);
    gl::deleteObject(contextId_, gl::ObjectKind::Buffer, vbo_);
    gl::deleteObject(contextId_, gl::ObjectKind::Buffer, ibo_);
    white_.reset();    // while its context is still known
    adopted_.reset();  // then the adopted context ends, as far as GPU objects know
}

void GlesRenderer::beginFrame(const FrameSetup& setup) {
    runTexture_ = nullptr;
    runNext_ = runEnd_ = nullptr;
    quads_ = drawCalls_ = uploads_ = culled_ = 0;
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
    cullBox_[0] = d.origin.x;
    cullBox_[1] = d.origin.y;
    cullBox_[2] = d.origin.x + d.size.width;
    cullBox_[3] = d.origin.y + d.size.height;
    culls_ = d.size.width > 0 && d.size.height > 0;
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

inline void GlesRenderer::addQuad(const Quad& q, const Texture* t, int tile, const Vec2* uv) {
    if (quadCount_ == kMaxQuadsPerFlush) flush();
    if (batches_.empty() || batches_.back().texture != t || batches_.back().tile != tile ||
        batches_.back().blend != q.blend) {
        batches_.push_back({t, tile, q.blend, quadCount_, 0});
    }
    ++batches_.back().quadCount;
    Vertex* v = &vertices_[size_t(quadCount_) * 4];
    for (int i = 0; i < 4; ++i) {
        v[i] = {q.pos[i].x, q.pos[i].y, uv[i].x,   uv[i].y,
                q.color.r,  q.color.g,  q.color.b, q.color.a};
    }
    ++quadCount_;
    ++quads_;
}

void GlesRenderer::submit(const Quad& q) {
    closeRun();
    if (!inFrame_) return;
    const Texture* t = q.texture ? q.texture : white_.get();
    if (t->width() <= 0 || t->height() <= 0) return;  // nothing to show
    // A quad wholly outside the visible design rectangle costs no vertices and no draw.
    if (cullsQuad(q.pos[0], q.pos[1], q.pos[2], q.pos[3])) return;
    if (t->width() > maxTextureSize_ || t->height() > maxTextureSize_) {
        submitTiled(q, t);
        return;
    }
    addQuad(q, t, -1, q.uv);
}

QuadVertex* GlesRenderer::openRun(const Texture* t, BlendMode blend) {
    closeRun();
    if (!inFrame_ || !t || t->width() <= 0 || t->height() <= 0 || t->width() > maxTextureSize_ ||
        t->height() > maxTextureSize_)
        return nullptr;
    if (quadCount_ == kMaxQuadsPerFlush) flush();
    if (batches_.empty() || batches_.back().texture != t || batches_.back().tile != -1 ||
        batches_.back().blend != blend) {
        batches_.push_back({t, -1, blend, quadCount_, 0});
    }
    runTexture_ = t;
    runBlend_ = blend;
    runNext_ = &vertices_[size_t(quadCount_) * 4];
    runEnd_ = vertices_.data() + size_t(kMaxQuadsPerFlush) * 4;
    return runNext_;
}

void GlesRenderer::closeRun() {
    if (!runTexture_) return;
    const int n = int((runNext_ - &vertices_[size_t(quadCount_) * 4]) / 4);
    batches_.back().quadCount += n;
    quadCount_ += n;
    quads_ += n;
    runTexture_ = nullptr;
    runNext_ = runEnd_ = nullptr;
}

void GlesRenderer::submitTiled(const Quad& q, const Texture* t) {
    // Texture coordinates map affinely onto the quad: pos = p0 + a (p1 - p0) + b (p2 - p0)
    // where uv - uv0 = a (uv1 - uv0) + b (uv2 - uv0).
    const Vec2 d1{q.uv[1].x - q.uv[0].x, q.uv[1].y - q.uv[0].y};
    const Vec2 d2{q.uv[2].x - q.uv[0].x, q.uv[2].y - q.uv[0].y};
    const float det = d1.x * d2.y - d2.x * d1.y;
    if (det == 0) return;  // a quad of no area in the picture shows nothing
    auto posAt = [&](float u, float v) {
        float du = u - q.uv[0].x, dv = v - q.uv[0].y;
        float a = (du * d2.y - d2.x * dv) / det, b = (d1.x * dv - du * d1.y) / det;
        return Vec2{q.pos[0].x + a * (q.pos[1].x - q.pos[0].x) + b * (q.pos[2].x - q.pos[0].x),
                    q.pos[0].y + a * (q.pos[1].y - q.pos[0].y) + b * (q.pos[2].y - q.pos[0].y)};
    };
    float u0 = q.uv[0].x, u1 = u0, v0 = q.uv[0].y, v1 = v0;
    for (int i = 1; i < 4; ++i) {
        u0 = std::min(u0, q.uv[i].x);
        u1 = std::max(u1, q.uv[i].x);
        v0 = std::min(v0, q.uv[i].y);
        v1 = std::max(v1, q.uv[i].y);
    }
    const TileGrid g = tileGrid(t->width(), t->height(), maxTextureSize_);
    const int w = t->width(), h = t->height();
    const int firstCol = std::clamp(int(u0 * float(w)) / g.step, 0, g.cols - 1);
    const int lastCol = std::clamp(int(std::ceil(u1 * float(w))) / g.step, 0, g.cols - 1);
    const int firstRow = std::clamp(int(v0 * float(h)) / g.step, 0, g.rows - 1);
    const int lastRow = std::clamp(int(std::ceil(v1 * float(h))) / g.step, 0, g.rows - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            // The part of the picture this tile draws, and the texels it stores (one more
            // on each side that has a neighbour, so filtering across the seam reads the
            // neighbour's texel as the whole picture would).
            const int x0 = col * g.step, y0 = row * g.step;
            const int x1 = std::min(w, x0 + g.step), y1 = std::min(h, y0 + g.step);
            const TileSpan sx = storedSpan(x0, x1, w), sy = storedSpan(y0, y1, h);
            const float a0 = std::max(u0, float(x0) / float(w));
            const float a1 = std::min(u1, float(x1) / float(w));
            const float b0 = std::max(v0, float(y0) / float(h));
            const float b1 = std::min(v1, float(y1) / float(h));
            if (a1 <= a0 || b1 <= b0) continue;
            // Corners 0 and 3, 1 and 2 are opposite, as the index pattern needs.
            const float us[4] = {a0, a1, a0, a1}, vs[4] = {b1, b1, b0, b0};
            Quad part = q;
            Vec2 uv[4];
            for (int i = 0; i < 4; ++i) {
                part.pos[i] = posAt(us[i], vs[i]);
                uv[i] = {(us[i] * float(w) - float(sx.first)) / float(sx.size),
                         (vs[i] * float(h) - float(sy.first)) / float(sy.size)};
            }
            addQuad(part, t, row * g.cols + col, uv);
        }
    }
}

void GlesRenderer::setMaxTextureSize(int side) {
    maxTextureSize_ = side > 0 ? std::min(side, gpuMaxTextureSize_) : gpuMaxTextureSize_;
}

void GlesRenderer::endFrame() {
    closeRun();
    if (inFrame_) flush();
    inFrame_ = false;
    drawCallsLast_ = drawCalls_;
    uploadsLast_ = uploads_;
    quadsLast_ = quads_;
    culledLast_ = culled_;
}

void GlesRenderer::flush() {
    closeRun();
    if (quadCount_ == 0) return;
    // One upload per flush into a freshly specified store, so the driver never waits for
    // draws still reading the previous contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(quadCount_) * 4 * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    for (const Batch& b : batches_) {
        if (b.quadCount == 0) continue;
        GLuint name = textureName(b.texture, b.tile);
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

void GlesRenderer::prepareTexture(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) return;
    // A picture larger than the GPU takes is drawn in tiles; its first tile stands for all.
    const bool tiled = texture.width() > maxTextureSize_ || texture.height() > maxTextureSize_;
    textureName(&texture, tiled ? 0 : -1);
}

unsigned GlesRenderer::textureName(const Texture* texture, int tile) {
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
        setTextureParameters();
        boundTexture_ = name;
    }
    if (data->version != texture->version() || (tile >= 0) != !data->tiles.empty() ||
        (tile >= 0 && data->tileSide != maxTextureSize_)) {
        // Rows are stored top first, so texture row 0 (v = 0) is the picture's top row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (tile < 0) {
            uploadWhole(*texture, *data);
        } else {
            uploadTiles(*texture, *data);
        }
        data->version = texture->version();
        ++uploads_;
        // The GPU holds the picture now; one that its file can make again frees its copy.
        mutableTexture->releasePixels();
    }
    if (tile < 0) return data->name;
    return size_t(tile) < data->tiles.size() ? data->tiles[size_t(tile)] : 0;
}

void GlesRenderer::uploadWhole(const Texture& texture, GlTextureData& data) {
    for (GLuint t : data.tiles) gl::deleteObject(contextId_, gl::ObjectKind::Texture, t);
    data.tiles.clear();
    if (boundTexture_ != data.name) {
        glBindTexture(GL_TEXTURE_2D, data.name);
        boundTexture_ = data.name;
    }
    const void* pixels = texture.pixelData().data;
    if (data.width == texture.width() && data.height == texture.height()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.width(), texture.height(), GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width(), texture.height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
    }
    data.width = texture.width();
    data.height = texture.height();
}

void GlesRenderer::uploadTiles(const Texture& texture, GlTextureData& data) {
    // ES 2 cannot upload part of a row, so each tile's rows are copied out first.
    const int w = texture.width(), h = texture.height();
    const TileGrid g = tileGrid(w, h, maxTextureSize_);
    for (GLuint t : data.tiles) gl::deleteObject(contextId_, gl::ObjectKind::Texture, t);
    data.tiles.assign(size_t(g.cols) * size_t(g.rows), 0);
    data.tileSide = maxTextureSize_;
    const uint8_t* pixels = texture.pixelData().data;
    std::vector<uint8_t> part;
    for (int row = 0; row < g.rows; ++row) {
        for (int col = 0; col < g.cols; ++col) {
            const int x0 = col * g.step, y0 = row * g.step;
            const TileSpan sx = storedSpan(x0, std::min(w, x0 + g.step), w);
            const TileSpan sy = storedSpan(y0, std::min(h, y0 + g.step), h);
            const int tw = sx.size, th = sy.size;
            part.resize(size_t(tw) * size_t(th) * 4);
            for (int y = 0; y < th; ++y) {
                std::memcpy(&part[size_t(y) * size_t(tw) * 4],
                            &pixels[(size_t(sy.first + y) * size_t(w) + size_t(sx.first)) * 4],
                            size_t(tw) * 4);
            }
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            setTextureParameters();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         part.data());
            data.tiles[size_t(row) * size_t(g.cols) + size_t(col)] = name;
        }
    }
    boundTexture_ = data.tiles.empty() ? 0 : data.tiles.back();
    // The whole-picture name holds no storage: nothing draws from it.
    data.width = data.height = 0;
}

}  // namespace px
