// The card album's own CPU cost, headless with the null renderer on the generated asset pack:
// building the album with its 20 cards, and one read of the card list (which the album does
// whole every time it needs a card's name or voice).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cards/card_list.h"
#include "cards/card_list_scene.h"
#include "cards/card_store.h"
#include "engine/harness/harness.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/resources/sprite_frame_cache.h"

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

// createLayer with both card atlases already loaded (as the maps load them), half the cards
// collected, then the first frame with the album in the running scene.
void BM_AlbumBuild(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    px::Harness h;
    for (int n = 1; n <= cards::kCardCount; n += 2) cards::collectCard(n);
    px::services().frames().addSpriteFramesWithFile(cards::kBrightAtlas);
    px::services().frames().addSpriteFramesWithFile(cards::kDarkAtlas);
    auto scene = px::Scene::create();
    h.director().runWithScene(scene.get());
    h.frames(1);
    for (auto _ : state) {
        auto album = CardListScene::createLayer(1);
        scene->addChild(album.get(), CardListScene::kZ, CardListScene::kTag);
        h.frames(1);
        album->removeFromParent();
        benchmark::DoNotOptimize(album.get());
    }
}
BENCHMARK(BM_AlbumBuild)->Unit(benchmark::kMicrosecond);

// One whole read of cardList.plist for one card's names and voice.
void BM_CardListRead(benchmark::State& state) {
    if (!useAssetPack(state)) return;
    int n = 0;
    for (auto _ : state) {
        n = n % cards::kCardCount + 1;
        auto text = cards::readCardText(n, {cards::kEnglishKey, cards::kChineseKey});
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_CardListRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
