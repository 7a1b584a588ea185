// Game-loop thread cost of opening each reward clip of the asset pack: play() reads the file's
// header; the decoder, the first picture and the sound track are made on a worker and handed
// over at a later frame. The worker is waited for outside the timed part. Aim: under 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/video/video_player.h"

using namespace px;

namespace {

// The pack's reward clips, by asset path, in name order.
const std::vector<std::string>& rewardClips() {
    static const std::vector<std::string> clips = [] {
        std::vector<std::string> out;
        const std::filesystem::path dir =
            std::filesystem::path(PEBBLOX_BENCH_ASSETS) / "res/game_shadow/video";
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".mp4")
                out.push_back("res/game_shadow/video/" + e.path().filename().string());
        std::sort(out.begin(), out.end());
        setLogToStderr(false);
        FileSystem::setAssetRoot(PEBBLOX_BENCH_ASSETS);
        return out;
    }();
    return clips;
}

// setFileName and play() of a closed clip, the sound decoded for the SDL mixer (silent
// driver) installed as the game's audio player.
void BM_RewardClipOpen(benchmark::State& state) {
    const auto& clips = rewardClips();
    if (size_t(state.range(0)) >= clips.size())
        return state.SkipWithError(
            "the asset pack has no such reward clip (build pebblox_assets_pack)");
    const std::string clip = clips[size_t(state.range(0))];
    SdlAudio mixer("dummy");
    for (auto _ : state) {
        auto v = VideoPlayer::create(mixer);
        v->setFileName(clip);
        v->play();
        state.PauseTiming();
        benchmark::DoNotOptimize(v->frameTexture());
        benchmark::DoNotOptimize(v->soundSeconds());  // waits for the worker
        v.reset();
        state.ResumeTiming();
    }
    state.SetLabel(clip.substr(clip.rfind('/') + 1));
}
BENCHMARK(BM_RewardClipOpen)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);

// The frame that takes the worker's first picture and sound track over (the worker given
// 0.1 s, untimed) and starts the track where the picture stands.
void BM_RewardClipSoundHandover(benchmark::State& state) {
    const auto& clips = rewardClips();
    if (clips.empty()) return state.SkipWithError("the asset pack has no reward clips");
    SdlAudio mixer("dummy");
    for (auto _ : state) {
        state.PauseTiming();
        auto v = VideoPlayer::create(mixer);
        v->setFileName(clips.front());
        v->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        state.ResumeTiming();
        v->advance(1.0f / 60);
        state.PauseTiming();
        if (v->isOpening()) state.SkipWithError("the sound track was not ready after 0.1 s");
        v.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RewardClipSoundHandover)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
