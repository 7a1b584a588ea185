/*
 * Checks the loading screen from its first frame to the map it opens: its look, its one-second
 * wait, the decoding of map pictures meanwhile and the removal of its frames. The fixture writes
 * the atlas first, then open() runs the screen for a target, and the tests step the harness clock
 * around the one-second mark. Decoding is the exception, as it happens on worker threads in real
 * time and has to be waited for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/game_app.h"
#include "app/loading_layer.h"
#include "app/personal_api.h"
#include "engine/director/director.h"
#include "engine/resources/file_system.h"
#include "tests/app/app_test_support.h"

namespace {

using apptest::AppTest;

class LoadingLayerTest : public AppTest {
  protected:
    LoadingLayerTest() {
        std::vector<std::string> names;
        // The names come from the same helper the application uses, loading0001.png to
        // loading0009.png, and their count makes the picture atlas_9.png.
        for (int i = 1; i <= 9; ++i) names.push_back(PersonalApi::frameName("loading", i));
        apptest::writeAtlas(assets, LoadingLayer::kAtlas, names);
    }

    // Runs a loading screen for `target`; time starts counting from its first frame.
    LoadingLayer* open(SCENE_VALUE target) {
        // The temporary pointer from createScene() lasts until run() returns, and by then the
        // director holds the scene.
        run(LoadingLayer::createScene(target).get());
        // Null when the running layer is of another type, so callers that use the result check it
        // first.
        return dynamic_cast<LoadingLayer*>(h.layer());
    }

    std::string runningLayer() const { return h.layer() ? h.layer()->typeName() : std::string(); }

    // Looks for each of the nine frames, so one that stays behind is enough to fail a clean-up
    // check.
    bool anyLoadingFrame() const {
        for (int i = 1; i <= 9; ++i)
            if (px::services().frames().hasFrame(PersonalApi::frameName("loading", i))) return true;
        return false;
    }
};

TEST_F(LoadingLayerTest, BuildsAWhiteScreenWithTheAnimationInTheMiddle) {
    LoadingLayer* layer = open(SCENE_MAP2);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTarget(), SCENE_MAP2);
    px::Node* background = layer->getChildByTag(999);
    ASSERT_NE(background, nullptr);
    EXPECT_NE(dynamic_cast<px::LayerColor*>(background), nullptr);
    EXPECT_EQ(background->getLocalZOrder(), 10);
    EXPECT_EQ(background->getColor(), (px::Color3B{255, 255, 255}));
    EXPECT_EQ(background->getOpacity(), 255);
    EXPECT_EQ(background->getContentSize(), h.director().getVisibleSize()) << "full screen";
    EXPECT_EQ(background->getScale(), 1.0f);

    px::Sprite* loading = nullptr;
    // The sprite has no tag to ask for, so it is found by its type among the children.
    for (auto& child : layer->getChildren())
        if (auto* s = dynamic_cast<px::Sprite*>(child.get())) loading = s;
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->getLocalZOrder(), 20);
    px::Size visible = h.director().getVisibleSize();
    EXPECT_EQ(loading->getPosition(), (px::Vec2{visible.width / 2, visible.height / 2}));
    EXPECT_EQ(loading->getAnchorPoint(), (px::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(loading->getScale(), 1.0f);
    EXPECT_EQ(shown(loading), "loading0001.png");

    // Nine frames of 2/9 s each, round and round.
    const std::pair<double, const char*> samples[] = {
        {0.1, "loading0001.png"}, {0.15, "loading0002.png"}, {0.65, "loading0005.png"}};
    // The waits add up to 0.1, 0.25 and 0.9 s. At 2/9 s a frame, 0.9 s is 4.05 frames in, which
    // shows the fifth. The last sample stays below one second, before the map replaces the screen.
    for (auto [wait, expected] : samples) {
        h.advance(wait);
        EXPECT_EQ(shown(loading), expected) << "at " << h.time();
    }
}

TEST_F(LoadingLayerTest, TheTargetMapFollowsAfterOneSecond) {
    const std::pair<SCENE_VALUE, const char*> cases[] = {
        {SCENE_MAP1, "MapScene1"}, {SCENE_MAP2, "MapScene2"}, {SCENE_MAP3, "MapScene3"}};
    for (auto [target, map] : cases) {
        open(target);
        EXPECT_TRUE(px::services().frames().isAtlasLoaded(LoadingLayer::kAtlas));
        // The two steps end at 0.98 and 1.02 s, either side of the one-second mark, with room for
        // the frame that open() already ran.
        h.advance(0.98);
        EXPECT_EQ(runningLayer(), "LoadingLayer") << map << " not before one second";
        h.advance(0.04);
        EXPECT_EQ(runningLayer(), map) << "one second after the loading screen started";
        EXPECT_FALSE(anyLoadingFrame()) << "the loading frames left with the screen";
        EXPECT_FALSE(px::services().frames().isAtlasLoaded(LoadingLayer::kAtlas));
    }
}

TEST_F(LoadingLayerTest, TheBackgroundPausesTheWait) {
    GameApp app;  // not launched: only its background and foreground steps are used
    open(SCENE_MAP1);
    h.advance(0.5);
    h.audio().clear();
    app.applicationDidEnterBackground();
    ASSERT_EQ(h.audio().calls().size(), 2u);
    EXPECT_EQ(h.audio().calls()[0].op, "pauseBackgroundMusic");
    EXPECT_EQ(h.audio().calls()[1].op, "pauseAllEffects");
    // Five seconds would be far more than the wait needs if time still counted here.
    h.advance(5.0);
    EXPECT_EQ(runningLayer(), "LoadingLayer") << "no running time passes in the background";
    app.applicationWillEnterForeground();
    // Only running time adds up: 0.5 + 0.47 = 0.97 s is still too early, and another 0.05 s passes
    // the mark.
    h.advance(0.47);
    EXPECT_EQ(runningLayer(), "LoadingLayer");
    h.advance(0.05);
    EXPECT_EQ(runningLayer(), "MapScene1");
    EXPECT_FALSE(anyLoadingFrame()) << "the loading frames left with the screen";
}

// Any node of the subtree that listens for touches or keys.
bool listensForInput(px::Node* node) {
    // Checks the node itself and then its children, depth first, and stops at the first listener.
    if (!node->touchListeners().empty() || !node->keyListeners().empty()) return true;
    for (auto& child : node->getChildren())
        if (listensForInput(child.get())) return true;
    return false;
}

TEST_F(LoadingLayerTest, PlaysNoSoundAndTakesNoInput) {
    h.audio().playBackgroundMusic("res/secondScene/audio/bg.mp3", true);  // the chooser's music
    h.audio().clear();
    open(SCENE_MAP2);
    EXPECT_FALSE(listensForInput(h.scene()));
    h.tap({960, 640});
    h.key(4);
    // Stay below one second, so that the layer seen next is still the loading screen and no map
    // can have added sounds.
    h.advance(0.9);
    EXPECT_EQ(runningLayer(), "LoadingLayer");
    // The message reads the first call, which is fine because it is evaluated only when the check
    // fails and the list is therefore not empty.
    EXPECT_TRUE(h.audio().calls().empty()) << h.audio().calls().front().op;
}

TEST_F(LoadingLayerTest, LeavingEarlyRemovesTheFramesAndOpensNoMap) {
    open(SCENE_MAP3);
    h.advance(0.5);
    // The test keeps its own reference to this scene, so the pointer compared at the end is still
    // valid.
    auto elsewhere = px::Scene::create();
    elsewhere->addChild(px::Layer::create());
    h.director().replaceScene(elsewhere.get());
    h.frames(1);
    EXPECT_FALSE(anyLoadingFrame());
    // Long past the moment when the map would have opened.
    h.advance(2.0);
    EXPECT_EQ(h.scene(), elsewhere.get()) << "the wait died with its layer";
}

// Records the pictures handed over ahead of their first draw, and whether each was decoded
// already (a hand-over must never make the game-loop thread decode).
class HandOverRecorder : public px::NullRenderer {
  public:
    // Readiness has to be noted before the pixels are read: reading them first could decode the
    // picture and hide a hand-over that came too early.
    void prepareTexture(const px::Texture& t) override {
        handed.push_back(t.name());
        allReady = allReady && t.pixelsReady();
        (void)t.pixelData();
    }
    std::vector<std::string> handed;
    bool allReady = true;
};

TEST_F(LoadingLayerTest, HandsEachDecodedMapPictureToTheRendererOnceBeforeTheMap) {
    // Decoding ahead applies for this test's scope only. It is set before the loading screen
    // opens, because opening it starts the decoding.
    px::ScopedPixelPolicy ahead(px::PixelPolicy::DecodeAhead);
    const std::string dir = "res/second_scene/image/scene1/";
    for (const char* name : {"hill_back.png", "left_hill.png", "right_hill.png"})
        assets.writeBytes(dir + name, px::testing::solidPng(40, 30, 10, 20, 30));
    // Place animations show only when tapped: not decoded ahead.
    assets.writeBytes(dir + "animation/che1-0001.png", px::testing::solidPng(8, 8, 1, 2, 3));
    HandOverRecorder recorder;
    h.director().setRenderer(&recorder);
    open(SCENE_MAP1);
    // The workers decode in real time, the frames run on a virtual clock: wait for them.
    auto& textures = px::services().textures();
    // Not even requested: the cache has no entry under this key, while the three scenery pictures
    // get theirs.
    EXPECT_EQ(textures.getTextureForKey(dir + "animation/che1-0001.png"), nullptr);
    // At most 5000 sleeps of 1 ms, so at least five seconds. If the pictures are still not ready,
    // the loop just ends and the checks below fail.
    for (int i = 0; i < 5000; ++i) {
        bool ready = true;
        for (const char* name : {"hill_back.png", "left_hill.png", "right_hill.png"}) {
            auto t = textures.getTextureForKey(dir + name);
            ready = ready && t && t->pixelsReady();
        }
        if (ready) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // No frame ran during the wait; this one lets the game loop hand over what the workers
    // finished.
    h.frames(1);
    std::vector<std::string> handed = recorder.handed;
    // The workers may finish in any order, so a sorted copy is compared.
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(handed, (std::vector<std::string>{dir + "hill_back.png", dir + "left_hill.png",
                                                dir + "right_hill.png"}));
    EXPECT_TRUE(recorder.allReady);
    EXPECT_EQ(runningLayer(), "LoadingLayer");
    h.frames(5);
    EXPECT_EQ(recorder.handed.size(), 3u);  // each once, then nothing more to do
    // The recorder is destroyed at the end of this body while the harness lives on in the fixture,
    // so the director gets the harness's renderer back first.
    h.director().setRenderer(&h.renderer());
}

TEST_F(LoadingLayerTest, TheAtlasPictureIsDroppedOnceNothingShowsIt) {
    open(SCENE_MAP1);
    std::string picture = px::FileSystem::directoryOf(LoadingLayer::kAtlas) + "atlas_9.png";
    EXPECT_NE(px::services().textures().getTextureForKey(picture), nullptr);
    // Past the one-second mark: the map has replaced the screen, and with it the sprite that used
    // the picture.
    h.advance(1.1);
    EXPECT_EQ(px::services().textures().getTextureForKey(picture), nullptr);
}

}  // namespace
