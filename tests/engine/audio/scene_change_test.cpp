// A click that a press plays just before its scene is replaced plays to its end, though the
// old scene stops all effects as it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/core/sprite.h"
#include "engine/harness/harness.h"

using namespace px;

namespace {

// A screen that stops every effect as it leaves the stage, as the game's scenes do.
struct Screen : Layer {
    void onExit() override {
        services().audio().stopAllEffects();
        Layer::onExit();
    }
};

RefPtr<Scene> screen(RefPtr<Screen>* out = nullptr) {
    auto scene = Scene::create();
    auto layer = make<Screen>();
    scene->addChild(layer);
    if (out) *out = layer;
    return scene;
}

bool playing(Harness& h, unsigned id) {
    auto ids = h.audio().playingEffects();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

size_t stopsOfAll(Harness& h) {
    return size_t(std::count_if(h.audio().calls().begin(), h.audio().calls().end(),
                                [](const AudioCall& c) { return c.op == "stopAllEffects"; }));
}

struct PressCase {
    const char* name;
    // Plays the click and asks for the next screen, the way a button's press does.
    std::function<void(Harness&, Screen&, std::function<void()> press)> press;
};

class ClickBeforeSceneChange : public ::testing::TestWithParam<PressCase> {};

TEST_P(ClickBeforeSceneChange, PlaysOnWhileOlderEffectsStopAndTheStopIsStillCalled) {
    Harness h;
    RefPtr<Screen> first;
    h.director().runWithScene(screen(&first));
    h.frames(1);
    const unsigned voice = services().audio().playEffect("voice.mp3");
    h.frames(2);
    unsigned click = 0;
    GetParam().press(h, *first, [&h, &click] {
        click = services().audio().playEffect("a7back.mp3");
        h.director().replaceScene(screen());
    });
    h.frames(1);  // the frame that applies the change
    ASSERT_NE(click, 0u);
    EXPECT_NE(h.scene()->getChildren()[0].get(), first.get()) << "the scene was replaced";
    EXPECT_EQ(stopsOfAll(h), 1u) << "the old scene's stop of all effects is still called";
    EXPECT_TRUE(playing(h, click)) << "the press's click plays to its end";
    EXPECT_FALSE(playing(h, voice)) << "an effect of the old scene's earlier frames stops";

    // The spared click is an ordinary effect afterwards: the next change stops it.
    h.frames(3);
    h.director().replaceScene(screen());
    h.frames(1);
    EXPECT_EQ(stopsOfAll(h), 2u);
    EXPECT_FALSE(playing(h, click));
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ClickBeforeSceneChange,
    ::testing::Values(PressCase{"TouchHandler",
                                [](Harness& h, Screen& s, std::function<void()> press) {
                                    auto l = std::make_shared<TouchListener>();
                                    l->onBegan = [](Touch&) { return true; };
                                    l->onEnded = [press](Touch&) { press(); };
                                    s.addTouchListener(l);
                                    h.press({100, 100});
                                    h.frames(1);
                                    h.release({100, 100});
                                }},
                      PressCase{"KeyHandler",
                                [](Harness& h, Screen& s, std::function<void()> press) {
                                    auto l = std::make_shared<KeyListener>();
                                    l->onReleased = [press](int) { press(); };
                                    s.addKeyListener(l);
                                    h.keyRelease(kKeyBack);
                                }},
                      PressCase{"ActionClosureInTheFrameOfTheChange",
                                [](Harness&, Screen& s, std::function<void()> press) {
                                    s.runAction(CallFunc::create(press));
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClickBeforeSceneChange, StopsOutsideASceneChangeStopEverything) {
    // A scene's own stop of all effects, in the very frame an effect started, still stops it;
    // so does the exit of an engine that ends.
    Harness h;
    RefPtr<Screen> layer;
    h.director().runWithScene(screen(&layer));
    h.frames(1);
    unsigned fresh = 0;
    layer->runAction(CallFunc::create([&fresh] {
        fresh = services().audio().playEffect("tap.mp3");
        services().audio().stopAllEffects();
    }));
    h.frames(1);
    ASSERT_NE(fresh, 0u);
    EXPECT_FALSE(playing(h, fresh));

    const unsigned last = services().audio().playEffect("bye.mp3");
    h.director().end();
    h.frames(1);
    EXPECT_FALSE(playing(h, last));
}

}  // namespace
