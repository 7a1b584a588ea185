// The native side of the web build's frame figures: the game's own CPU time per frame (the
// steps and the drawing, as hosts/web/main.cpp times them in the page) on the title and on
// town map 1 at 1440 x 960, drawn with the GLES2 renderer into an offscreen target of an EGL
// surfaceless context. Prints two "figure:" lines; no checks (it is a measuring tool).
//   native_frame_probe ASSET_DIR
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/android_play_movie.h"
#include "app/global.h"
#include "engine/director/director.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/offscreen_target.h"
#include "hosts/launch/launcher.h"
#include "maps/map_scene1.h"

namespace {

constexpr int kW = 1440, kH = 960;
constexpr float kStep = 1.0f / 60.0f;

void drawFrame(px::GlesRenderer& r, px::Director& d) {
    px::FrameSetup setup;
    // The design height is fixed at 1280 and the width follows the shape of the target: 1280 *
    // 1440 / 960 = 1920 design units, so nothing is stretched.
    setup.visibleDesign = px::Rect(0, 0, 1280.0f * kW / kH, 1280);
    setup.targetWidth = kW;
    setup.targetHeight = kH;
    setup.viewportWidth = kW;
    setup.viewportHeight = kH;
    setup.clearColor = {0, 0, 0, 255};
    r.beginFrame(setup);
    // With no running scene the frame is still begun and ended, which leaves just the clear
    // colour.
    if (px::Scene* s = d.getRunningScene()) s->visit(r, px::Affine::identity(), 255);
    r.endFrame();
}

// Times 180 frames of one step and one draw each. The clock is read before, between and after, so
// the two parts add up to the frame's total. Only CPU time on this thread's path is seen: there is
// no wait for the GPU to finish.
void measure(const char* where, GameRuntime& game, px::GlesRenderer& r) {
    using Ms = std::chrono::duration<double, std::milli>;
    std::vector<double> ms;
    double stepMs = 0, drawMs = 0;
    for (int i = 0; i < 180; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        game.step(kStep);
        auto t1 = std::chrono::steady_clock::now();
        drawFrame(r, game.director());
        auto t2 = std::chrono::steady_clock::now();
        ms.push_back(Ms(t2 - t0).count());
        stepMs += Ms(t1 - t0).count();
        drawMs += Ms(t2 - t1).count();
    }
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= double(ms.size());
    // Sorting makes the percentile a plain index: 180 * 95 / 100 = 171, the 172nd fastest of 180
    // frames.
    std::sort(ms.begin(), ms.end());
    std::printf(
        "figure: native %s: %zu frames, game CPU %.2f ms (95th %.2f), one step %.2f ms, "
        "one draw %.2f ms\n",
        where, ms.size(), mean, ms[ms.size() * 95 / 100], stepMs / double(ms.size()),
        drawMs / double(ms.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: native_frame_probe ASSET_DIR\n");
        return 2;
    }
    std::string error;
    // The context comes first because the target and the renderer need a current GL context. Being
    // declared first, it is also destroyed last.
    auto context = px::EglSurfacelessContext::create(&error);
    if (!context) {
        std::fprintf(stderr, "native_frame_probe: %s\n", error.c_str());
        return 1;
    }
    px::OffscreenTarget target(kW, kH);
    px::GlesRenderer renderer;
    if (!target.ok() || !renderer.ok()) {
        std::fprintf(stderr, "native_frame_probe: no offscreen drawing: %s %s\n",
                     target.error().c_str(), renderer.error().c_str());
        return 1;
    }
    target.bind();
    std::filesystem::path data = std::filesystem::temp_directory_path() / "pebblox-frame-probe";
    LaunchOptions lo;
    lo.frameWidth = kW;
    lo.frameHeight = kH;
    lo.assetRoot = argv[1];
    lo.dataDir = data;
    // The game borrows this local renderer, so the renderer has to outlive the game;
    // shutdownGame() below runs while it still exists.
    lo.renderer = &renderer;
    lo.readEnvironment = false;
    GameRuntime* game = launchGame(lo);
    if (!game || !game->launched()) {
        std::fprintf(stderr, "native_frame_probe: the game did not start\n");
        return 1;
    }
    if (ANDROIDPlayMovie* movie = ANDROIDPlayMovie::sharePlayer()) movie->moviePlayEnd();
    // Two seconds of game time go by untimed, so start-up work does not count in the title's
    // figures.
    for (int i = 0; i < 120; ++i) {
        game->step(kStep);
        drawFrame(renderer, game->director());
    }
    measure("title", *game, renderer);
    // The entry type is global state, set before the map scene is created so that it is in place
    // while the scene is built.
    Global::getInstance()->setMapEnterType(ENTER_NEW);
    game->director().replaceScene(MapScene1::createScene());
    // Four untimed seconds let the scene change and the map's first frames pass before measuring.
    for (int i = 0; i < 240; ++i) {
        game->step(kStep);
        drawFrame(renderer, game->director());
    }
    measure(("town map 1 (" + game->runningSceneName() + ")").c_str(), *game, renderer);
    shutdownGame();
    // The data directory goes after the game has shut down, so nothing the game writes while
    // closing is left behind.
    std::filesystem::remove_all(data);
    return 0;
}
