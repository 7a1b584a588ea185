// The minigames' own CPU cost, headless with the null renderer on the generated asset pack:
// frames of the busiest moments and the build of a game scene.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "games/popcorn_scene.h"
#include "games/shadow_scene.h"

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
// to the particles' end: 240 frames of 1/60 s per iteration (jump 1 s, wait 1 s, particles).
void BM_PopcornFinaleFrame(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    constexpr int kFrames = 240;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<px::Harness>(quiet());
        h->director().setRenderer(&h->renderer());
        PopcornScene* game = popcornAtFinale(*h);
        if (game->pieces.size() != 51 || game->landedCount != 50) {
            state.SkipWithError("the game did not reach its finale with 51 pieces");
            return;
        }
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

// A shadow game whose reward sequence has reached its video: the game ends at once (the
// flash), and 3.5 s later the video plays in the photo's frame.
ShadowScene* shadowAtVideo(px::Harness& h, int theme) {
    h.director().runWithScene(ShadowScene::createScene(theme));
    h.frames(1);
    auto* game = dynamic_cast<ShadowScene*>(h.layer());
    game->captureAnimation();
    h.advance(0.9 + 0.1 + 0.5 + 2.0 + 0.05);
    return game;
}

// Engine CPU per frame (updates, the video's decoding and the null renderer's draw walk)
// while the reward video plays under the frame and the dimmed screen: 120 frames of 1/60 s
// per iteration, inside the 2.5 s clip.
void BM_RewardVideoFrame(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    constexpr int kFrames = 120;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<px::Harness>(quiet());
        h->director().setRenderer(&h->renderer());
        ShadowScene* game = shadowAtVideo(*h, 0);
        if (!game->videoPlayer || !game->videoPlayer->isPlaying()) {
            state.SkipWithError("the reward video is not playing");
            return;
        }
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
BENCHMARK(BM_RewardVideoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// ShadowScene::createScene(theme) with its atlas and data files, for the theme with the most
// pieces (9, painter: 5) and the one with the largest atlas (1, singer). Each scene is
// destroyed untimed, releasing its atlas, so every build loads it again.
void BM_ShadowBuild(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    px::Harness h(quiet());
    const int theme = int(state.range(0));
    for (auto _ : state) {
        auto scene = ShadowScene::createScene(theme);
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShadowBuild)->Arg(9)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
