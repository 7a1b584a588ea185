// Costs of the sound backend and the video player on the game thread, under SDL's silent
// driver: a video frame tick at the size of a reward video, opening a clip, starting an effect.
#include <benchmark/benchmark.h>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/video/video_player.h"
#include "tests/engine/audio/media_fixtures.h"

using namespace px;

namespace {

// A 640x480, 30 pictures a second clip with sound, made once per build.
bool prepare() {
    static const bool ok = [] {
        setLogToStderr(false);
        auto clip = test::makeMedia(
            "bench-640x480.mp4", {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=30:duration=5",
                                  "-f", "lavfi", "-i", "sine=frequency=440:duration=5", "-pix_fmt",
                                  "yuv420p", "-c:v", "libx264", "-c:a", "aac"});
        bool tone = !test::makeTone("bench-tone.mp3", 0.5).empty();
        FileSystem::setAssetRoot(test::fixtureDir().string());
        return !clip.empty() && tone;
    }();
    return ok;
}

// One 1/60 s tick of a playing video: decoding the due picture and converting it to RGBA.
void BM_VideoTick(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("ffmpeg could not make the clip");
    SdlAudio mixer("dummy");
    auto v = VideoPlayer::create(mixer);
    v->setFileName("bench-640x480.mp4");
    v->play();
    benchmark::DoNotOptimize(v->soundSeconds());  // the track handed over before timing
    for (auto _ : state) {
        v->advance(1.0f / 60);
        if (v->isCompleted()) v->play();
    }
    v.reset();
}
BENCHMARK(BM_VideoTick)->Unit(benchmark::kMillisecond);

// play() of a closed clip on the game thread: opening and the first picture; the 5 s of sound
// are decoded on a worker, waited for outside the timed part.
void BM_VideoOpen(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("ffmpeg could not make the clip");
    SdlAudio mixer("dummy");
    for (auto _ : state) {
        auto v = VideoPlayer::create(mixer);
        v->setFileName("bench-640x480.mp4");
        v->play();
        state.PauseTiming();
        benchmark::DoNotOptimize(v->frameTexture());
        benchmark::DoNotOptimize(v->soundSeconds());
        v.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VideoOpen)->Unit(benchmark::kMillisecond);

// Starting a cached effect and stopping it.
void BM_EffectPlay(benchmark::State& state) {
    if (!prepare()) return state.SkipWithError("ffmpeg could not make the tone");
    SdlAudio audio("dummy");
    audio.playEffect("bench-tone.mp3");
    for (auto _ : state) audio.stopEffect(audio.playEffect("bench-tone.mp3"));
}
BENCHMARK(BM_EffectPlay)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
