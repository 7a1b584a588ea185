// Frame update cost of the engine core: many nodes with running actions, and scene replacement.
#include <benchmark/benchmark.h>

#include "engine/actions/actions.h"
#include "engine/core/sprite.h"
#include "engine/harness/harness.h"

using namespace px;

namespace {

RefPtr<Scene> sceneWithNodes(int count, bool actions) {
    auto scene = Scene::create();
    auto layer = Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < count; ++i) {
        auto n = Sprite::createSolid({10, 10}, {200, 100, 50});
        n->setPosition(float(i % 100) * 19, float(i / 100) * 12);
        layer->addChild(n, i % 7);
        if (!actions) continue;
        n->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(0.5f, {30, 0}), MoveBy::create(0.5f, {-30, 0}))));
        n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        n->runAction(Sequence::create(DelayTime::create(1000.0f), CallFunc::create([] {})));
    }
    return scene;
}

// One frame's update (schedules, actions, no drawing) for N nodes with three actions each.
void BM_FrameUpdate(benchmark::State& state) {
    Harness h;
    h.director().setRenderer(nullptr);
    h.director().runWithScene(sceneWithNodes(int(state.range(0)), true));
    h.frames(1);
    for (auto _ : state) h.director().step(Harness::kFrame);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(1000)->Unit(benchmark::kMillisecond);

// Replacing a running 200-node scene: the old one exits and is destroyed, the new one enters.
void BM_SceneReplacement(benchmark::State& state) {
    Harness h;
    h.director().setRenderer(nullptr);
    h.director().runWithScene(sceneWithNodes(200, true));
    h.frames(1);
    for (auto _ : state) {
        state.PauseTiming();
        auto next = sceneWithNodes(200, true);
        state.ResumeTiming();
        h.director().replaceScene(next);
        next.reset();
        h.director().step(Harness::kFrame);
    }
}
BENCHMARK(BM_SceneReplacement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
