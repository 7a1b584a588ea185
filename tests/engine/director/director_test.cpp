/*
 * Drives a director frame by frame through the harness and checks what takes effect when. Scene
 * changes, shutdown and queued work are only requested by a call and happen in a later step, so
 * the tests ask, check that nothing has changed yet, run a frame and check again. Further tests
 * cover the mapping from frame to design canvas, unusable frame times, pausing and stopping.
 * Scenes take one frame to enter, which is why many tests run a single frame before they start
 * measuring.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/sprite.h"
#include "engine/harness/harness.h"

using namespace px;

namespace {

// Counts its own life and its stage changes. The counter belongs to the test and has to outlive
// the layer, since the destructor writes to it.
struct Tracked : Layer {
    int* alive;
    int entered = 0, exited = 0;
    explicit Tracked(int* a) : alive(a) { ++*alive; }
    ~Tracked() override { --*alive; }
    void onEnter() override {
        Layer::onEnter();
        ++entered;
    }
    void onExit() override {
        Layer::onExit();
        ++exited;
    }
};

TEST(Director, DesignCanvasKeepsItsHeight) {
    struct Case {
        int w, h;
        float visibleW, fit, cover;
    };
    // The height is fixed at 1280 and the width follows the frame's shape: 1024x768 gives 1280 *
    // 1024 / 768 = 1706.67. Against a width of 1920 that is 0.889, which fit takes and cover holds
    // at 1; 2560 gives 1.333, which cover takes and fit holds at 1.
    for (Case c : {Case{1920, 1280, 1920, 1, 1}, Case{1024, 768, 1706.6667f, 0.8888889f, 1},
                   Case{2560, 1280, 2560, 1, 1.3333334f}}) {
        Harness h({.frameWidth = c.w, .frameHeight = c.h});
        EXPECT_NEAR(h.director().getVisibleSize().width, c.visibleW, 0.01) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(h.director().getVisibleSize().height, 1280);
        EXPECT_NEAR(h.director().screenFitFactor(), c.fit, 1e-5);
        EXPECT_NEAR(h.director().coverFactor(), c.cover, 1e-5);
    }
    Harness h({.frameWidth = 960, .frameHeight = 640});
    // This frame is half the canvas, so x doubles from 480 to 960. Frame y runs down and design y
    // runs up, so the top edge, 0, becomes 1280.
    Vec2 p = h.director().frameToDesign({480, 0});
    EXPECT_FLOAT_EQ(p.x, 960);
    EXPECT_FLOAT_EQ(p.y, 1280);
}

TEST(Director, ReplacementHappensAtTheFrameBoundaryAndDropsTheOldScene) {
    Harness h;
    int alive = 0;
    auto first = Scene::create();
    auto layer = make<Tracked>(&alive);
    first->addChild(layer);
    bool oldFired = false;
    layer->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { oldFired = true; })));
    h.director().runWithScene(first);
    EXPECT_EQ(h.scene(), nullptr) << "nothing runs before the frame boundary";
    h.frames(1);
    EXPECT_EQ(h.scene(), first.get());
    EXPECT_EQ(layer->entered, 1);
    // With both references dropped below, the test no longer keeps the old scene alive. This
    // pointer is good only until the frame that swaps scenes; after that only the counter is read.
    Tracked* raw = layer.get();
    layer.reset();
    first.reset();

    auto second = Scene::create();
    h.director().replaceScene(second);
    EXPECT_EQ(h.scene(), raw->getScene()) << "still the old scene until the frame ends";
    EXPECT_EQ(raw->exited, 0);
    h.frames(1);
    EXPECT_EQ(h.scene(), second.get());
    EXPECT_EQ(alive, 0) << "the outgoing scene is destroyed with its layer";
    // Goes well past the old layer's 0.5 s delay, so a surviving action would have fired.
    h.advance(1.0);
    EXPECT_FALSE(oldFired);
}

TEST(Director, TwoReplacementsInOneFrameEnterOnlyTheLast) {
    // Two buttons tapped in the same frame, one closure removing its own node on the way.
    Harness h;
    int alive = 0;
    auto start = Scene::create();
    auto node = Node::create();
    start->addChild(node);
    h.director().runWithScene(start);
    h.frames(1);
    std::vector<Scene*> changes;
    h.director().onSceneChanged = [&](Scene* s) { changes.push_back(s); };
    RefPtr<Scene> skipped = Scene::create(), last = Scene::create();
    auto skippedLayer = make<Tracked>(&alive);
    skipped->addChild(skippedLayer);
    Node* raw = node.get();
    node.reset();
    // The closure holds its own references to both scenes, so the skipped one survives the resets
    // below. It also has to stay usable after removing the node that runs it, because it still
    // asks for the last scene.
    raw->runAction(CallFunc::create([&h, raw, sk = skipped, ls = last] {
        h.director().replaceScene(sk);
        raw->removeFromParent();
        h.director().replaceScene(ls);
    }));
    skipped.reset();
    skippedLayer.reset();
    EXPECT_EQ(alive, 1);
    h.frames(1);
    EXPECT_EQ(h.scene(), last.get());
    EXPECT_EQ(changes, (std::vector<Scene*>{last.get()}));
    EXPECT_EQ(alive, 0) << "the scene that never ran is dropped";
}

TEST(Director, FrameTimeThatIsNotAFiniteNonNegativeNumberCountsAsNone) {
    for (float bad : {std::nanf(""), -0.5f, -INFINITY, INFINITY}) {
        Harness h;
        auto scene = Scene::create();
        int ticks = 0;
        scene->schedule([&](float) { ++ticks; }, "t", 0.25f);
        scene->runAction(MoveBy::create(1.0f, {100, 0}));
        h.director().runWithScene(scene);
        h.frames(1);  // the scene enters at the end of this frame
        h.director().step(bad);
        EXPECT_FLOAT_EQ(float(h.time()), Harness::kFrame) << bad;
        EXPECT_FLOAT_EQ(scene->getPositionX(), 0) << bad;
        EXPECT_EQ(ticks, 0) << bad;
        h.advance(1.0);
        // A full second still gives the whole move and 1.0 / 0.25 = 4 ticks, so the bad step left
        // nothing behind in either; a NaN added to a running time would have stayed there.
        EXPECT_NEAR(scene->getPositionX(), 100, 0.01) << bad;
        EXPECT_EQ(ticks, 4) << bad;
    }
}

TEST(Director, WorkQueuedFromQueuedWorkRunsAtTheNextFrame) {
    Harness h;
    std::vector<uint64_t> ranAt;
    std::function<void()> again = [&] {
        ranAt.push_back(h.director().getFrameCount());
        if (ranAt.size() < 3) h.director().performOnGameThread(again);
    };
    h.director().performOnGameThread(again);
    h.frames(5);
    // One run per frame: draining the queue until it was empty would have given 0, 0, 0.
    EXPECT_EQ(ranAt, (std::vector<uint64_t>{0, 1, 2}));
}

TEST(Director, PauseStopsTimersAndActionsUntilResume) {
    Harness h;
    auto scene = Scene::create();
    int ticks = 0;
    bool fired = false;
    scene->schedule([&](float) { ++ticks; }, "t");
    scene->runAction(
        Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { fired = true; })));
    h.director().runWithScene(scene);
    h.frames(1);
    h.advance(0.5);
    h.director().pause();
    int before = ticks;
    h.advance(2.0);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(fired);
    h.director().resume();
    // Running time is now 0.5 + 0.45 = 0.95 s, just short of the delay; the next 0.1 s passes it.
    // The 2 s spent paused must not count.
    h.advance(0.45);
    EXPECT_FALSE(fired);
    h.advance(0.1);
    EXPECT_TRUE(fired);
}

TEST(Director, PauseFromInsideAFrameHoldsTheRestOfThatFrame) {
    // A timer runs out and pauses the game: nothing else may move or fire after that.
    Harness h;
    auto scene = Scene::create();
    auto later = Node::create();
    scene->addChild(later);
    bool fired = false;
    int ticks = 0, ticksAtPause = -1;
    scene->schedule(
        [&](float) {
            ticksAtPause = ticks;
            h.director().pause();
        },
        "time up", 0.5f);
    later->schedule([&](float) { ++ticks; }, "tick");
    // This delay runs out at 0.5 s like the timer that pauses the game. The pause has to hold it
    // back without losing it, so it fires in the first frame after resuming.
    later->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { fired = true; })));
    h.director().runWithScene(scene);
    h.frames(1);
    h.advance(0.5);
    ASSERT_TRUE(h.director().isPaused());
    h.frames(1);
    EXPECT_EQ(ticks, ticksAtPause);
    EXPECT_FALSE(fired);
    h.director().resume();
    h.frames(1);
    EXPECT_TRUE(fired);
}

TEST(Director, StoppedLoopRunsNoFramesButStillRunsQueuedWork) {
    Harness h;
    h.director().runWithScene(Scene::create());
    h.frames(1);
    h.director().stopAnimation();
    double t = h.time();
    bool ran = false;
    h.director().performOnGameThread([&] { ran = true; });
    h.frames(10);
    // Compared exactly: the clock must not move at all while stopped.
    EXPECT_EQ(h.time(), t);
    EXPECT_TRUE(ran);
    h.director().startAnimation();
    h.frames(1);
    EXPECT_GT(h.time(), t);
}

TEST(Director, WorkPostedFromAnotherThreadRunsOnTheGameThread) {
    Harness h;
    std::thread::id ranOn;
    std::atomic<bool> posted{false};
    std::thread other([&] {
        EXPECT_FALSE(h.director().isGameThread());
        h.director().performOnGameThread([&] { ranOn = std::this_thread::get_id(); });
        posted = true;
    });
    other.join();
    ASSERT_TRUE(posted);
    // A default id stands for no thread, so the work has not run yet. The join above makes this
    // read free of a race with the posting thread.
    EXPECT_EQ(ranOn, std::thread::id());
    h.frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Director, EndShutsDownAtTheNextFrame) {
    Harness h;
    int alive = 0;
    auto scene = Scene::create();
    scene->addChild(make<Tracked>(&alive));
    h.director().runWithScene(scene);
    scene.reset();
    h.frames(1);
    h.director().end();
    EXPECT_FALSE(h.director().isEnded());
    h.frames(1);
    EXPECT_TRUE(h.director().isEnded());
    EXPECT_EQ(h.scene(), nullptr);
    EXPECT_EQ(alive, 0);
}

TEST(Director, EndFromInsideAFrameNeverEntersTheSceneAskedForInTheSameFrame) {
    // "Quit" from a closure that also asked for the next screen: that screen must not start.
    Harness h;
    int alive = 0;
    auto scene = Scene::create();
    h.director().runWithScene(scene);
    h.frames(1);
    auto next = Scene::create();
    // The test keeps the layer so that its entry count can still be read after the shutdown.
    auto layer = make<Tracked>(&alive);
    next->addChild(layer);
    scene->runAction(CallFunc::create([&] {
        h.director().replaceScene(next);
        h.director().end();
    }));
    h.frames(1);
    EXPECT_TRUE(h.director().isEnded());
    EXPECT_EQ(layer->entered, 0);
}

}  // namespace
