// The minigames' own CPU cost, headless with the null renderer on the generated asset pack:
// frames of the busiest moments and the build of a game scene.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "games/popcorn_scene.h"

namespace {

// The pack the build generated (PEBBLOX_ASSETS overrides it).
bool useAssetPack(benchmark::State& state) {
    const char* env = std::getenv("PEBBLOX_ASSETS");
    const std::string pack = env ? env : PEBBLOX_BENCH_ASSETS;
    if (!std::filesystem::exists(std::filesystem::path(pack) / "res")) {
        state.SkipWithError(("no asset pack in " + pack).c_str());
        return false;
    }
    px::FileSystem::setAssetRoot(pack);
    return true;
}

px::HarnessOptions quiet() {
    px::HarnessOptions o;
    o.frameWidth = 1920;
    o.frameHeight = 1280;
    return o;
}

// A popcorn game brought to its finale: 25 bursts make 50 pieces besides the seed, all land,
// and 2 s later the bucket and the 51 pieces jump, then the particles and the mascot follow.
PopcornScene* popcornAtFinale(px::Harness& h) {
    h.director().runWithScene(PopcornScene::createScene());
    h.frames(1);
    auto* game = dynamic_cast<PopcornScene*>(h.layer());
    h.advance(3.3);  // the intro
    for (int i = 0; i < 25; ++i) game->newMiddlePopcorn();
    h.advance(2.2);  // every piece has landed; the finale starts 2 s after the 50th
    h.advance(2.0 - 0.05);
    return game;
}

// Engine CPU per frame (updates and the null renderer's draw walk) from the finale's jump
// through the particles: 150 frames of 1/60 s per iteration.
void BM_PopcornFinaleFrame(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    constexpr int kFrames = 150;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<px::Harness>(quiet());
        h->director().setRenderer(&h->renderer());
        popcornAtFinale(*h);
        state.ResumeTiming();
        for (int i = 0; i < kFrames; ++i) h->director().step(px::Harness::kFrame);
        frames += kFrames;
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["per_frame"] = benchmark::Counter(
        double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PopcornFinaleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// PopcornScene::createScene() with its atlas, armature and pictures (each scene is destroyed
// untimed, releasing them, so every build loads them again).
void BM_PopcornBuild(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    px::Harness h(quiet());
    for (auto _ : state) {
        auto scene = PopcornScene::createScene();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PopcornBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
