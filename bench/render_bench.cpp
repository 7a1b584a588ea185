// Frame time of the GLES renderer drawing sprite node trees headless at 1920 x 1280, next to
// a bare GL loop that draws the same quads with the same textures, shader and buffer strategy
// (the floor). Every frame ends with glFinish so the times include the rasterisation.
//
//   build/bin/render_bench --benchmark_counters_tabular=true
//
// Engine/<kind>/<n> and Bare/<kind>/<n> time each side alone; Paired/<kind>/<n> alternates
// them frame by frame and reports engine_ms, bare_ms and their median ratio. Counters per
// frame: draw_calls and texture_changes (texture switches in draw order).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/core/texture.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/quad_shader.h"
#include "engine/render/screenshot.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1280;
constexpr int kCell = 64;          // sprite size in pixels and design units
constexpr int kAtlasCells = 8;     // 8 x 8 cells in a 512 x 512 atlas
constexpr int kManyTextures = 20;  // textures of the interleaved case

// One sprite of the test picture, made by a seeded generator so every run draws the same.
struct SpritePlan {
    float x, y, rotation, scale;
    int texture;    // index into the texture list
    px::Rect rect;  // texture pixels, origin top-left
};

struct Lcg {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    }
};

std::vector<uint8_t> pattern(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(x * 4 + seed * 37);
            p[1] = uint8_t(y * 4 + seed * 91);
            p[2] = uint8_t((x ^ y) * 8 + seed * 13);
            // A soft-edged disc per cell: real pictures have transparent parts.
            int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
            int d2 = cx * cx + cy * cy;
            p[3] = d2 < 28 * 28 ? 255 : d2 < 32 * 32 ? 128 : 0;
        }
    }
    return px;
}

// The world: GL context, target, textures and the sprite list. Made once per process.
struct World {
    std::unique_ptr<px::EglSurfacelessContext> context;
    std::unique_ptr<px::OffscreenTarget> target;
    std::unique_ptr<px::GlesRenderer> renderer;
    px::RefPtr<px::Texture> atlas;
    std::vector<px::RefPtr<px::Texture>> textures;
    std::string error;

    static World& get() {
        static World w;
        return w;
    }

  private:
    World() {
        context = px::EglSurfacelessContext::create(&error);
        if (!context) return;
        target = std::make_unique<px::OffscreenTarget>(kWidth, kHeight);
        if (!target->ok()) {
            error = target->error();
            return;
        }
        renderer = std::make_unique<px::GlesRenderer>();
        if (!renderer->ok()) {
            error = renderer->error();
            return;
        }
        atlas =
            px::make<px::Texture>(kAtlasCells * kCell, kAtlasCells * kCell,
                                  pattern(kAtlasCells * kCell, kAtlasCells * kCell, 0), "atlas");
        for (int i = 0; i < kManyTextures; ++i) {
            textures.push_back(px::make<px::Texture>(kCell, kCell,
                                                     pattern(kCell, kCell, uint32_t(i + 1)),
                                                     "texture" + std::to_string(i)));
        }
    }
};

enum Kind { kAtlas = 0, kTwentyTextures = 1 };

std::vector<SpritePlan> makeSprites(Kind kind, int n) {
    Lcg rng{uint32_t(1234 + n + kind * 7)};
    std::vector<SpritePlan> out(static_cast<size_t>(n));
    const float visibleWidth = px::kDesignHeight * kWidth / kHeight;
    for (int i = 0; i < n; ++i) {
        SpritePlan& s = out[size_t(i)];
        s.x = rng.next() * visibleWidth;
        s.y = rng.next() * px::kDesignHeight;
        s.rotation = rng.next() * 360.f;
        s.scale = 0.75f + rng.next() * 0.5f;
        if (kind == kAtlas) {
            int cell = int(rng.next() * kAtlasCells * kAtlasCells) % (kAtlasCells * kAtlasCells);
            s.texture = -1;
            s.rect = px::Rect(float(cell % kAtlasCells * kCell), float(cell / kAtlasCells * kCell),
                              kCell, kCell);
        } else {
            s.texture = i % kManyTextures;  // interleaved: the texture changes at every sprite
            s.rect = px::Rect(0, 0, kCell, kCell);
        }
    }
    return out;
}

const px::Texture* textureOf(const World& w, const SpritePlan& s) {
    return s.texture < 0 ? w.atlas.get() : w.textures[size_t(s.texture)].get();
}

int textureChanges(const World& w, const std::vector<SpritePlan>& plans) {
    int changes = 0;
    for (size_t i = 1; i < plans.size(); ++i)
        changes += textureOf(w, plans[i]) != textureOf(w, plans[i - 1]);
    return changes;
}

// --- the engine: a scene of sprites ---------------------------------------------------------

px::RefPtr<px::Scene> buildScene(World& w, const std::vector<SpritePlan>& plans) {
    auto scene = px::Scene::create();
    for (const SpritePlan& s : plans) {
        auto sprite = px::Sprite::createWithTexture(const_cast<px::Texture*>(textureOf(w, s)));
        sprite->setTextureRect(s.rect);
        sprite->setPosition(s.x, s.y);
        sprite->setRotation(s.rotation);
        sprite->setScale(s.scale);
        scene->addChild(sprite);
    }
    return scene;
}

void engineFrame(World& w, px::Scene& scene) {
    w.target->bind();
    w.renderer->beginFrame(px::fixedHeightFrame(kWidth, kHeight));
    scene.visit(*w.renderer, px::Affine::identity(), 255);
    w.renderer->endFrame();
    glFinish();
    w.target->unbind();
}

// --- the floor: the same quads straight through GL -----------------------------------------

struct Vertex {
    float x, y, u, v;
    uint8_t r, g, b, a;
};

struct BareLoop {
    GLuint program = 0, vbo = 0, ibo = 0;
    GLint projection = -1, sampler = -1;
    std::vector<Vertex> corners;  // four per sprite, worked out once
    std::vector<Vertex> staging;  // what each frame uploads
    std::vector<GLuint> names;    // texture per sprite
    std::vector<GLuint> ownTextures;

    static GLuint shader(GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    }

    BareLoop(World& w, const std::vector<SpritePlan>& plans) {
        using namespace px::quad_shader;
        program = glCreateProgram();
        GLuint vs = shader(GL_VERTEX_SHADER, kVertex), fs = shader(GL_FRAGMENT_SHADER, kFragment);
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, kPosition, "a_position");
        glBindAttribLocation(program, kTexCoord, "a_texCoord");
        glBindAttribLocation(program, kColor, "a_color");
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        projection = glGetUniformLocation(program, "u_projection");
        sampler = glGetUniformLocation(program, "u_texture");

        std::vector<uint16_t> idx(size_t(px::GlesRenderer::kMaxQuadsPerFlush) * 6);
        for (int i = 0; i < px::GlesRenderer::kMaxQuadsPerFlush; ++i) {
            uint16_t b = uint16_t(i * 4);
            uint16_t q[6] = {b,
                             uint16_t(b + 1),
                             uint16_t(b + 2),
                             uint16_t(b + 2),
                             uint16_t(b + 1),
                             uint16_t(b + 3)};
            std::memcpy(&idx[size_t(i) * 6], q, sizeof q);
        }
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &vbo);

        // Own GL textures with the same pixels, so no engine object is involved per frame.
        auto upload = [&](const px::Texture& t) {
            GLuint name = 0;
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width(), t.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, t.pixels().data());
            ownTextures.push_back(name);
            return name;
        };
        GLuint atlasName = upload(*w.atlas);
        std::vector<GLuint> many;
        for (auto& t : w.textures) many.push_back(upload(*t));

        // The sprite's corners: anchor at the centre, scale, then a clockwise turn.
        for (const SpritePlan& s : plans) {
            const px::Texture* t = textureOf(w, s);
            names.push_back(s.texture < 0 ? atlasName : many[size_t(s.texture)]);
            double rad = double(s.rotation) * M_PI / 180.0;
            float cs = float(std::cos(rad)) * s.scale, sn = float(std::sin(rad)) * s.scale;
            float hw = s.rect.size.width / 2, hh = s.rect.size.height / 2;
            float u0 = s.rect.minX() / float(t->width()), u1 = s.rect.maxX() / float(t->width());
            float v0 = s.rect.minY() / float(t->height()), v1 = s.rect.maxY() / float(t->height());
            const float lx[4] = {-hw, hw, -hw, hw}, ly[4] = {-hh, -hh, hh, hh};
            const float us[4] = {u0, u1, u0, u1}, vs4[4] = {v1, v1, v0, v0};
            for (int k = 0; k < 4; ++k) {
                corners.push_back({s.x + cs * lx[k] + sn * ly[k], s.y - sn * lx[k] + cs * ly[k],
                                   us[k], vs4[k], 255, 255, 255, 255});
            }
        }
        staging.resize(corners.size());
    }

    ~BareLoop() {
        glDeleteTextures(GLsizei(ownTextures.size()), ownTextures.data());
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteProgram(program);
    }

    // One frame; returns its draw calls.
    int frame(World& w) {
        w.target->bind();
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(program);
        float visibleWidth = px::kDesignHeight * kWidth / kHeight;
        glUniform4f(projection, 2 / visibleWidth, 2 / px::kDesignHeight, -1, -1);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(sampler, 0);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        using namespace px::quad_shader;
        glEnableVertexAttribArray(kPosition);
        glEnableVertexAttribArray(kTexCoord);
        glEnableVertexAttribArray(kColor);
        glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, r)));
        // The vertices are written into the upload array every frame, as a renderer must.
        std::memcpy(staging.data(), corners.data(), corners.size() * sizeof(Vertex));
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging.size() * sizeof(Vertex)), staging.data(),
                     GL_STREAM_DRAW);
        int calls = 0;
        size_t n = names.size();
        for (size_t first = 0; first < n;) {
            size_t end = first + 1;
            while (end < n && names[end] == names[first]) ++end;
            glBindTexture(GL_TEXTURE_2D, names[first]);
            glDrawElements(GL_TRIANGLES, GLsizei((end - first) * 6), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(first * 6 * sizeof(uint16_t)));
            ++calls;
            first = end;
        }
        glFinish();
        w.target->unbind();
        return calls;
    }
};

bool ready(benchmark::State& state, World& w) {
    if (w.renderer) return true;
    state.SkipWithError(("headless GL unavailable: " + w.error).c_str());
    return false;
}

void Engine(benchmark::State& state, Kind kind) {
    World& w = World::get();
    if (!ready(state, w)) return;
    auto plans = makeSprites(kind, int(state.range(0)));
    auto scene = buildScene(w, plans);
    engineFrame(w, *scene);  // uploads the textures outside the timed frames
    for (auto _ : state) engineFrame(w, *scene);
    state.counters["draw_calls"] = w.renderer->drawCallsLastFrame();
    state.counters["texture_changes"] = textureChanges(w, plans);
    state.counters["sprites"] = double(plans.size());
}

void Bare(benchmark::State& state, Kind kind) {
    World& w = World::get();
    if (!ready(state, w)) return;
    auto plans = makeSprites(kind, int(state.range(0)));
    BareLoop loop(w, plans);
    int calls = loop.frame(w);
    for (auto _ : state) calls = loop.frame(w);
    state.counters["draw_calls"] = calls;
    state.counters["texture_changes"] = textureChanges(w, plans);
    state.counters["sprites"] = double(plans.size());
}

// Engine and bare frames alternated in one loop, so that load from other processes falls on
// both alike. The iteration time is the pair's; the counters give each side's mean and the
// median of the per-pair ratios engine / bare.
void Paired(benchmark::State& state, Kind kind) {
    World& w = World::get();
    if (!ready(state, w)) return;
    auto plans = makeSprites(kind, int(state.range(0)));
    auto scene = buildScene(w, plans);
    BareLoop loop(w, plans);
    engineFrame(w, *scene);
    int bareCalls = loop.frame(w);
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto&& f) {
        auto t0 = Clock::now();
        f();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    std::vector<double> ratios;
    double engineTotal = 0, bareTotal = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        double e = 0, b = 0;
        if (engineFirst) {
            e = timed([&] { engineFrame(w, *scene); });
            b = timed([&] { bareCalls = loop.frame(w); });
        } else {
            b = timed([&] { bareCalls = loop.frame(w); });
            e = timed([&] { engineFrame(w, *scene); });
        }
        engineFirst = !engineFirst;
        engineTotal += e;
        bareTotal += b;
        ratios.push_back(e / b);
        state.SetIterationTime(e + b);
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    double n = double(ratios.size());
    state.counters["engine_ms"] = engineTotal / n * 1e3;
    state.counters["bare_ms"] = bareTotal / n * 1e3;
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["draw_calls"] = w.renderer->drawCallsLastFrame();
    state.counters["bare_draw_calls"] = bareCalls;
    state.counters["texture_changes"] = textureChanges(w, plans);
}

// Both paths must draw the same picture, or the comparison means nothing.
void SamePicture(benchmark::State& state) {
    World& w = World::get();
    if (!ready(state, w)) return;
    for (Kind kind : {kAtlas, kTwentyTextures}) {
        auto plans = makeSprites(kind, 500);
        auto scene = buildScene(w, plans);
        engineFrame(w, *scene);
        std::vector<uint8_t> engine = w.target->readPixels();
        BareLoop loop(w, plans);
        loop.frame(w);
        std::vector<uint8_t> bare = w.target->readPixels();
        size_t differing = 0;
        for (size_t i = 0; i < engine.size(); ++i)
            differing += engine[i] > bare[i] + 2 || bare[i] > engine[i] + 2;
        if (differing > engine.size() / 1000) {
            state.SkipWithError("engine and bare loop draw different pictures");
            return;
        }
    }
    for (auto _ : state) {
    }
}

// The drawing pass on the CPU for sprites that all move every frame: the engine moves its nodes
// and visits the scene (transforms made again, quads handed to the renderer), against a bare
// loop that moves the same sprites and works out the same four corners into a vertex array.
// Thread CPU time of the pass alone, on one core. Left out, as the floors have none of them:
// the driver's frame set-up (binding the target, clearing it, the shader's state: setup_ms
// gives it), the GL flush and the rasterising.
double threadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Keeps the calling thread on the core it runs on now, for one benchmark: a pass timed on one
// core would otherwise find its nodes in another core's caches whenever the thread moved while
// it waited for the GPU. Threads made before (the rasteriser's) keep their own affinity.
class PinnedToThisCore {
  public:
    PinnedToThisCore() {
        pthread_getaffinity_np(pthread_self(), sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    }
    ~PinnedToThisCore() { pthread_setaffinity_np(pthread_self(), sizeof before_, &before_); }
    PinnedToThisCore(const PinnedToThisCore&) = delete;
    PinnedToThisCore& operator=(const PinnedToThisCore&) = delete;

  private:
    cpu_set_t before_;
};

void DrawPass(benchmark::State& state) {
    World& w = World::get();
    if (!ready(state, w)) return;
    PinnedToThisCore pinned;
    auto plans = makeSprites(kAtlas, int(state.range(0)));
    auto scene = buildScene(w, plans);
    engineFrame(w, *scene);
    std::vector<px::Node*> sprites;
    for (const auto& child : scene->getChildren()) sprites.push_back(child.get());
    std::vector<Vertex> out(plans.size() * 4);
    // A second floor that, like the engine's cached transforms, works each sprite's turn out
    // once: only the move is computed per frame (shown beside the main ratio, for reference).
    struct Turn {
        float cs, sn;
    };
    std::vector<Turn> turns;
    for (const SpritePlan& s : plans) {
        double rad = double(s.rotation) * M_PI / 180.0;
        turns.push_back({float(std::cos(rad)) * s.scale, float(std::sin(rad)) * s.scale});
    }
    double engineTotal = 0, bareTotal = 0, cachedTotal = 0, moveTotal = 0, setupTotal = 0;
    std::vector<double> ratios, engineFrames;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const float dx = float(frame % 7), dy = float(frame % 5);
        const double t0 = threadCpu();
        for (size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->setPosition(plans[i].x + dx, plans[i].y + dy);
        const double moved = threadCpu();
        w.target->bind();
        w.renderer->beginFrame(px::fixedHeightFrame(kWidth, kHeight));
        const double setUp = threadCpu();
        scene->visit(*w.renderer, px::Affine::identity(), 255);
        const double visited = threadCpu();
        const double pass = (moved - t0) + (visited - setUp);
        moveTotal += moved - t0;  // the game's part: moving the nodes
        setupTotal += setUp - moved;
        w.renderer->endFrame();
        w.target->unbind();
        glFinish();  // the floors below run, like the pass, with the rasteriser at rest
        // The floors: every sprite's moved quad from its plan; turnOf(i) gives its turn
        // (cosine and sine, times the scale).
        auto bareQuads = [&](auto turnOf) {
            for (size_t i = 0; i < plans.size(); ++i) {
                const SpritePlan& s = plans[i];
                const px::Texture* t = textureOf(w, s);
                const Turn turn = turnOf(i);
                const float cs = turn.cs, sn = turn.sn;
                float hw = s.rect.size.width / 2, hh = s.rect.size.height / 2;
                float x = s.x + dx, y = s.y + dy;
                float u0 = s.rect.minX() / float(t->width());
                float u1 = s.rect.maxX() / float(t->width());
                float v0 = s.rect.minY() / float(t->height());
                float v1 = s.rect.maxY() / float(t->height());
                const float lx[4] = {-hw, hw, -hw, hw}, ly[4] = {-hh, -hh, hh, hh};
                const float us[4] = {u0, u1, u0, u1}, vs4[4] = {v1, v1, v0, v0};
                for (int k = 0; k < 4; ++k)
                    out[i * 4 + size_t(k)] = {x + cs * lx[k] + sn * ly[k],
                                              y - sn * lx[k] + cs * ly[k],
                                              us[k],
                                              vs4[k],
                                              255,
                                              255,
                                              255,
                                              255};
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        };
        double t2 = threadCpu();
        bareQuads([&](size_t i) {
            const SpritePlan& s = plans[i];
            double rad = double(s.rotation) * M_PI / 180.0;
            return Turn{float(std::cos(rad)) * s.scale, float(std::sin(rad)) * s.scale};
        });
        double t3 = threadCpu();
        bareQuads([&](size_t i) { return turns[i]; });
        double t4 = threadCpu();
        engineTotal += pass;
        bareTotal += t3 - t2;
        cachedTotal += t4 - t3;
        ratios.push_back(pass / std::max(t3 - t2, 1e-9));
        engineFrames.push_back(pass);
        state.SetIterationTime(pass);
    }
    glFinish();
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    double n = double(ratios.size());
    state.counters["engine_ms"] = engineTotal / n * 1e3;
    std::sort(engineFrames.begin(), engineFrames.end());
    state.counters["engine_median_ms"] = engineFrames[engineFrames.size() / 2] * 1e3;
    state.counters["bare_ms"] = bareTotal / n * 1e3;
    state.counters["move_ms"] = moveTotal / n * 1e3;
    state.counters["setup_ms"] = setupTotal / n * 1e3;
    state.counters["bare_turns_once_ms"] = cachedTotal / n * 1e3;
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["draw_calls"] = w.renderer->drawCallsLastFrame();
}

}  // namespace

BENCHMARK(DrawPass)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SamePicture)->Iterations(1);
BENCHMARK_CAPTURE(Engine, atlas, kAtlas)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bare, atlas, kAtlas)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Engine, twentyTextures, kTwentyTextures)
    ->Arg(500)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bare, twentyTextures, kTwentyTextures)
    ->Arg(500)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Paired, atlas, kAtlas)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paired, twentyTextures, kTwentyTextures)
    ->Arg(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The software rasteriser allocates and frees a 64 KiB block for every draw call. Where
    // such a block ends up at the top of the heap, glibc hands the memory back to the kernel
    // at each free and faults it in again at the next draw, which can double the frame time
    // of a run depending only on how earlier allocations happened to lie. A high trim
    // threshold takes that accident out of both sides of the comparison
    // (PEBBLOX_BENCH_DEFAULT_MALLOC=1 keeps the default, to see the effect).
    const char* keep = std::getenv("PEBBLOX_BENCH_DEFAULT_MALLOC");
    if (!keep || std::string(keep) != "1") mallopt(M_TRIM_THRESHOLD, 64 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
