// Town map 1's own CPU cost, headless with the null renderer on the generated asset pack: the
// build of the map, and one frame with every animation of the map running.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/global.h"
#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "maps/map_scene1.h"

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

px::HarnessOptions afterShareMoment() {
    px::HarnessOptions o;
    o.clock = MapScene1::kShareLockMoment + 1;  // the share badge pulses too
    return o;
}

// MapScene1::createScene() from cold caches: atlases, pictures, layout and every node. The
// previous map is destroyed (and its pictures dropped) outside the timing.
void BM_BuildMap1(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    px::Harness h(afterShareMoment());
    Global::getInstance()->setMapEnterType(ENTER_NEW);
    for (auto _ : state) {
        auto scene = MapScene1::createScene();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMap1)->Unit(benchmark::kMillisecond);

// The same with every picture already decoded (another map 1 holds them): what the map's own
// steps cost, layout reading, nodes and actions, without the picture decoding.
void BM_BuildMap1PicturesCached(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    px::Harness h(afterShareMoment());
    Global::getInstance()->setMapEnterType(ENTER_NEW);
    auto holder = MapScene1::createScene();
    for (auto _ : state) {
        auto scene = MapScene1::createScene();
        benchmark::DoNotOptimize(scene.get());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMap1PicturesCached)->Unit(benchmark::kMillisecond);

// One frame of map 1 at rest after its entrance, with the car driving, the tree swinging, the
// three badges and the share badge pulsing and the theatre's guitarist and crowd playing:
// updates plus the null renderer's draw walk.
void BM_Map1Frame(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    auto h = std::make_unique<px::Harness>(afterShareMoment());
    h->director().setRenderer(&h->renderer());
    Global::getInstance()->setMapEnterType(ENTER_NEW);
    h->director().runWithScene(MapScene1::createScene());
    h->frames(1);
    h->advance(3.2);  // the entrance
    auto* map = dynamic_cast<MapScene1*>(h->layer());
    if (!map || !map->isTouchReady) {
        state.SkipWithError("map 1 did not become ready");
        return;
    }
    map->addAnimate(2);     // the guitarist and the crowd, both for ever
    map->stopAllActions();  // ...without the theatre's game opening after the delay
    h->advance(0.5);
    for (auto _ : state) h->director().step(px::Harness::kFrame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Map1Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
