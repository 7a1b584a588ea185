// Frame-time probe: the typical visit (the built-in demo script, or --script FILE) run in this
// process on a stepped clock, headless with the null renderer or, with --gl, drawn by the
// GLES renderer into an offscreen target as a window would draw it.
//
//   build/bin/visit_probe [--gl] [--script FILE] [--size WxH] [--assets DIR]
//
// Prints one line of figures: launch_ms (launching the game up to its first frame), game_s
// (game time simulated), wall_s and speed (game time over wall time after the launch), frames,
// and the game-loop thread's worst frame: worst_cpu_ms (its own CPU time between two frame
// ends, scene changes and decoding included) and worst_wall_ms.
#include <GLES2/gl2.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/renderer.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/offscreen_target.h"
#include "engine/resources/texture_cache.h"
#include "engine/services/services.h"
#include "hosts/desktop/headless.h"
#include "hosts/desktop/options.h"
#include "hosts/desktop/session.h"
#include "hosts/desktop/window.h"
#include "hosts/runner/script.h"

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The process's resident memory now, in kB (0 when it cannot be read).
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string l;
    while (std::getline(status, l))
        if (l.rfind("VmRSS:", 0) == 0) return std::atol(l.c_str() + 6);
    return 0;
}

// Passes every call on and times the span between consecutive frame ends.
class TimingRenderer : public px::Renderer {
  public:
    TimingRenderer(px::Renderer& inner, bool finish) : inner_(inner), finish_(finish) {
        verbose_ = std::getenv("PEBBLOX_PROBE_FRAMES") != nullptr;
    }
    void beginFrame(const px::FrameSetup& s) override { inner_.beginFrame(s); }
    void submit(const px::Quad& q) override { inner_.submit(q); }
    void prepareTexture(const px::Texture& t) override { inner_.prepareTexture(t); }
    void endFrame() override {
        inner_.endFrame();
        // A window's buffer swap waits for the frame; an offscreen target must be told to.
        if (finish_) glFinish();
        double cpu = threadCpuSeconds(), wall = wallSeconds();
        if (frames_ > 0) {
            if (verbose_ && cpu - lastCpu_ > 0.016)
                std::fprintf(stderr, "frame %d: %.1f ms cpu, %.1f ms wall\n", frames_,
                             (cpu - lastCpu_) * 1e3, (wall - lastWall_) * 1e3);
            if (cpu - lastCpu_ > worstCpu_) {
                worstCpu_ = cpu - lastCpu_;
                worstFrame_ = frames_;
            }
            worstWall_ = std::max(worstWall_, wall - lastWall_);
        }
        if (verbose_) {
            // Resident memory every 60 frames, and at any frame where it moved by 4 MB or
            // more since the last line, so that the frame where it climbs shows.
            long kb = residentKb();
            if (frames_ % 60 == 0 || std::labs(kb - printedKb_) >= 4096) {
                std::fprintf(stderr, "frame %d: VmRSS: %ld kB\n", frames_, kb);
                printedKb_ = kb;
            }
        }
        lastCpu_ = cpu;
        lastWall_ = wall;
        ++frames_;
    }
    int frames() const { return frames_; }
    double worstCpu() const { return worstCpu_; }
    double worstWall() const { return worstWall_; }
    int worstFrame() const { return worstFrame_; }

  private:
    px::Renderer& inner_;
    bool finish_ = false, verbose_ = false;
    int frames_ = 0, worstFrame_ = 0;
    long printedKb_ = 0;
    double lastCpu_ = 0, lastWall_ = 0, worstCpu_ = 0, worstWall_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    bool gl = false;
    std::string scriptFile, assets = PEBBLOX_BENCH_ASSETS;
    int width = 1440, height = 960;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--gl") {
            gl = true;
        } else if (a == "--script" && i + 1 < argc) {
            scriptFile = argv[++i];
        } else if (a == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return 2;
        } else {
            std::fprintf(stderr,
                         "usage: visit_probe [--gl] [--script FILE] [--size WxH] [--assets DIR]\n");
            return 2;
        }
    }
    // Memory as the window sets it up.
    if (gl) pebblox::setUpAllocatorForDrawing();
    std::string text = pebblox::demoScript();
    if (!scriptFile.empty()) {
        std::ifstream in(scriptFile);
        if (!in) {
            std::fprintf(stderr, "visit_probe: cannot read %s\n", scriptFile.c_str());
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    pebblox::Script script = pebblox::parseScript(text);
    if (!script.ok()) {
        std::fprintf(stderr, "visit_probe: %s\n", script.errors[0].message.c_str());
        return 2;
    }

    std::unique_ptr<px::EglSurfacelessContext> context;
    std::unique_ptr<px::OffscreenTarget> target;
    std::unique_ptr<px::GlesRenderer> gles;
    px::NullRenderer null;
    if (gl) {
        std::string error;
        context = px::EglSurfacelessContext::create(&error);
        if (!context) {
            std::fprintf(stderr, "visit_probe: no headless GL: %s\n", error.c_str());
            return 1;
        }
        target = std::make_unique<px::OffscreenTarget>(width, height);
        gles = std::make_unique<px::GlesRenderer>();
        if (!target->ok() || !gles->ok()) {
            std::fprintf(stderr, "visit_probe: %s%s\n", target->error().c_str(),
                         gles->error().c_str());
            return 1;
        }
        target->bind();
    }
    TimingRenderer timing(gl ? static_cast<px::Renderer&>(*gles) : null, gl);

    char dataDir[] = "/tmp/visit-probe-XXXXXX";
    if (!mkdtemp(dataDir)) return 1;
    pebblox::Options options;
    options.headless = true;
    options.width = width;
    options.height = height;
    options.dataDir = dataDir;
    options.assets = assets;
    options.seed = 1;
    px::RecordingAudio silent;
    double wallStart = wallSeconds();
    int failures = 0;
    {
        pebblox::Session session(options, silent, silent);
        if (!session.launch(&timing)) {
            std::fprintf(stderr, "visit_probe: %s\n", session.error().c_str());
            return 1;
        }
        session.frames(1);
        double launched = wallSeconds();
        int framesAtLaunch = timing.frames();
        auto noShot = [](const std::string&) { return true; };
        for (const auto& c : script.commands) {
            if (c.op == pebblox::ScriptOp::Shot) continue;
            if (!session.run(c, noShot)) {
                std::fprintf(stderr, "visit_probe: %s\n", session.error().c_str());
                ++failures;
            }
            if (!session.game().isRunning()) break;
        }
        if (std::getenv("PEBBLOX_PROBE_FRAMES")) {
            // What the pictures held at the end weigh as RGBA (the GPU's copies), and how many
            // still hold their decoded pixels in the game's own memory as well.
            px::TextureCache& cache = session.game().services().textures();
            double gpu = 0, held = 0;
            for (const std::string& key : cache.keys()) {
                px::RefPtr<px::Texture> t = cache.getTextureForKey(key);
                double mb = double(t->width()) * t->height() * 4 / (1 << 20);
                gpu += mb;
                if (t->holdsPixels()) held += mb;
                std::fprintf(stderr, "texture %s %dx%d%s\n", key.c_str(), t->width(), t->height(),
                             t->holdsPixels() ? " (pixels held)" : "");
            }
            std::fprintf(stderr, "textures: %zu, %.1f MB as RGBA, %.1f MB of pixels held\n",
                         cache.textureCount(), gpu, held);
            // The heap at the end: what is in use, what is free but kept, and what lives in
            // its own mappings (a large free figure means memory the game no longer uses).
            struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "heap: %.1f MB in use, %.1f MB free, %.1f MB mapped\n",
                         double(heap.uordblks) / (1 << 20), double(heap.fordblks) / (1 << 20),
                         double(heap.hblkhd) / (1 << 20));
        }
        double wall = wallSeconds() - launched;
        double game = double(timing.frames() - framesAtLaunch) / 60.0;
        std::printf(
            "launch_ms=%.1f game_s=%.2f wall_s=%.4f speed=%.0f frames=%d worst_cpu_ms=%.2f "
            "worst_wall_ms=%.2f worst_frame=%d\n",
            (launched - wallStart) * 1e3, game, wall, wall > 0 ? game / wall : 0.0, timing.frames(),
            timing.worstCpu() * 1e3, timing.worstWall() * 1e3, timing.worstFrame());
    }
    std::string rm = std::string("rm -rf ") + dataDir;
    if (std::system(rm.c_str()) != 0) return 1;
    return failures ? 1 : 0;
}
