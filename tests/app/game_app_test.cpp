/*
 * Checks how launching, the end of the opening movie and the background steps work together.
 * Launching asks the host for the movie and leaves the title scene waiting in the shared movie
 * player. The host's end notice, sent here by movieEnd(), hands that scene to the director, and
 * the change takes effect on the next frame. Tests that want the title therefore launch, call
 * movieEnd() and run a frame before they look at the running layer.
 */
#include <gtest/gtest.h>

#include "app/android_play_movie.h"
#include "app/game_app.h"
#include "app/global.h"
#include "hosts/launch/native_entry.h"
#include "tests/app/app_test_support.h"

namespace {

using apptest::AppTest;

constexpr const char* kActivity = "com/vellomir/pebblox/AppActivity";

class GameAppTest : public AppTest {
  protected:
    GameAppTest() {
        // Launching calls this host method, so it is registered before a test body starts. Its
        // handler does nothing: the movie never ends by itself, and the test picks the moment with
        // movieEnd().
        h.host().registerMethod(kActivity, "sendMSG_PlayVedio", "()V", [](auto&) {});
    }
    static void movieEnd() {
        // The JNI entry point is called as an ordinary function with null for both of its
        // arguments, so the tests need no Java machine.
        Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(nullptr, nullptr);
    }
    std::string runningLayer() const { return h.layer() ? h.layer()->typeName() : std::string(); }
    std::vector<std::string> audioOps() {
        std::vector<std::string> out;
        for (auto& c : h.audio().calls()) out.push_back(c.op);
        return out;
    }
    GameApp app;
};

TEST_F(GameAppTest, DrawingContextAsksForRgba8Depth24Stencil8) {
    // The attributes are process-wide, so they are cleared first; the expected values can then
    // come only from the app's own call.
    px::Application::setGLContextAttrs({});
    app.initGLContextAttrs();
    px::GLContextAttrs a = px::Application::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

TEST_F(GameAppTest, LaunchConfiguresTheViewAsksForTheMovieAndRunsNothing) {
    // Start from values the launch has to overwrite: statistics on, half a second per frame and
    // story tag 4 must end as off, 1/60 s and 0.
    h.director().setDisplayStats(true);
    h.director().setAnimationInterval(0.5f);
    Global::getInstance()->setLangueType(AUDIO_CHINESE);  // a launch does not reset Global
    app.setMiddleStoryTag(4);
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    ASSERT_TRUE(app.getView());
    EXPECT_EQ(app.getView()->name, "Pebblox") << "no view was given, so the game made one";
    EXPECT_FALSE(h.director().isDisplayStats());
    EXPECT_EQ(h.director().getAnimationInterval(), 0.016666668f);
    EXPECT_EQ(h.director().getVisibleSize().height, 1280);
    EXPECT_EQ(Global::getInstance()->getLangueType(), AUDIO_CHINESE);
    EXPECT_EQ(app.getMiddleStoryTag(), 0);
    // Stop here unless there is exactly one call, because the next lines index into the list.
    ASSERT_EQ(h.host().calls().size(), 1u);
    EXPECT_EQ(h.host().calls()[0].method, "sendMSG_PlayVedio");
    EXPECT_EQ(h.host().calls()[0].signature, "()V");
    EXPECT_TRUE(h.logContains("app=========="));

    ANDROIDPlayMovie* player = ANDROIDPlayMovie::sharePlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->getScene(), nullptr);
    EXPECT_EQ(player->getScene()->referenceCount(), 1) << "only the extra reference holds it";
    h.advance(2.0);
    EXPECT_EQ(h.scene(), nullptr) << "nothing runs while the movie plays";
    EXPECT_EQ(h.audio().currentMusic(), "");
}

TEST_F(GameAppTest, AViewFromTheHostIsKept) {
    app.setView({"host", 1920, 1280});
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(app.getView()->name, "host");
}

TEST_F(GameAppTest, MovieEndStartsTheTitleSceneOnce) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // Fetch the scene before the notice, since the player is gone afterwards. The raw pointer
    // stays usable because the director takes the scene over.
    px::Scene* title = ANDROIDPlayMovie::sharePlayer()->getScene();
    h.clearLog();
    movieEnd();
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
    // Whole lines are compared, so "playEnd=======" is not mistaken for the longer
    // "playEnd=======1". A missing line gives -1, which fails the rising order checked below.
    std::vector<int> at = linePositions(
        {"########ANDROIDPlayMovie  removeMoviePlayer", "playEnd=======", "playEnd=======1"});
    EXPECT_TRUE(at[0] >= 0 && at[1] > at[0] && at[2] > at[1]) << "the three lines, in order";
    h.frames(1);
    ASSERT_EQ(h.scene(), title);
    EXPECT_EQ(runningLayer(), "MainScene");
    EXPECT_EQ(title->referenceCount(), 1) << "the extra reference is gone; the director holds it";
    EXPECT_EQ(h.audio().currentMusic(), "res/mainScene/audio/main_bg.mp3");

    h.clearLog();
    // Without a player the notice still logs its removal line but goes no further, hence one such
    // line and no "playEnd=======" in the counts below.
    movieEnd();
    h.frames(1);
    EXPECT_EQ(h.scene(), title) << "a second notice changes nothing";
    EXPECT_EQ(countLines("########ANDROIDPlayMovie  removeMoviePlayer"), 1);
    EXPECT_EQ(countLines("playEnd======="), 0);
}

TEST_F(GameAppTest, BackgroundAndForegroundStepInOrder) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    movieEnd();
    h.frames(1);
    // The title has started its music by now; forget those calls so that only the pausing steps
    // are compared.
    h.audio().clear();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(h.director().isAnimationRunning());
    EXPECT_TRUE(h.director().isPaused());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"pauseBackgroundMusic", "pauseAllEffects"}));
    h.audio().clear();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(h.director().isAnimationRunning());
    EXPECT_FALSE(h.director().isPaused());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"resumeBackgroundMusic", "resumeAllEffects"}));
}

TEST_F(GameAppTest, BackgroundDuringTheMovieLeavesTheMoviePlaying) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    app.applicationDidEnterBackground();
    h.advance(1.0);
    app.applicationWillEnterForeground();
    h.advance(1.0);
    EXPECT_EQ(h.scene(), nullptr);
    ASSERT_NE(ANDROIDPlayMovie::sharePlayer(), nullptr) << "still waiting for the movie";
    movieEnd();
    h.frames(1);
    EXPECT_EQ(runningLayer(), "MainScene");
}

TEST_F(GameAppTest, MovieEndWhileInTheBackgroundShowsTheTitleOnReturn) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    app.applicationDidEnterBackground();
    // The notice arrives while the director is stopped, so the scene change stays pending until
    // the first frame after the return.
    movieEnd();
    h.advance(0.5);
    EXPECT_EQ(h.scene(), nullptr) << "no frame runs in the background";
    app.applicationWillEnterForeground();
    h.frames(1);
    EXPECT_EQ(runningLayer(), "MainScene");
}

TEST_F(GameAppTest, WithoutTheMovieMethodTheBridgeLogsAndTheTitleWaits) {
    // Undo the fixture's registration so that the launch asks for a method the host does not have.
    h.host().removeMethod("sendMSG_PlayVedio");
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    std::vector<int> at = linePositions({"app==========", "jni:此方法不存在"});
    EXPECT_TRUE(at[0] >= 0 && at[1] > at[0]);
    // A failed request does not bring the title forward: it still takes the end notice to start
    // it.
    h.advance(1.0);
    EXPECT_EQ(h.scene(), nullptr);
    movieEnd();
    h.frames(1);
    EXPECT_EQ(runningLayer(), "MainScene");
}

TEST_F(GameAppTest, MiddleStoryTagAndTheRunningApplication) {
    EXPECT_EQ(GameApp::getInstance(), &app);
    EXPECT_EQ(px::Application::getInstance(), &app);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(GameApp::getInstance()->getMiddleStoryTag(), 0);
    for (int n : {3, 1, -5, 99}) {
        GameApp::getInstance()->setMiddleStoryTag(n);
        EXPECT_EQ(app.getMiddleStoryTag(), n) << "stored without any check";
    }
}

// A plain TEST, because the fixture's own GameApp member would already be the running instance and
// the first check could not see null.
TEST(GameAppLifetime, TheAccessorFollowsTheApplicationsLife) {
    EXPECT_EQ(GameApp::getInstance(), nullptr);
    {
        GameApp first;
        {
            GameApp second;
            EXPECT_EQ(GameApp::getInstance(), &second) << "the one made last";
        }
        // Destroying the second app clears the accessor and does not bring `first` back, although
        // `first` is still alive here.
        EXPECT_EQ(GameApp::getInstance(), nullptr) << "the replaced one is not running";
    }
    EXPECT_EQ(GameApp::getInstance(), nullptr);
}

// A scene that counts its own destruction.
struct CountedScene : px::Scene {
    // Points at a counter owned by the test, which must outlive the scene because the destructor
    // writes to it.
    int* alive;
    explicit CountedScene(int* a) : alive(a) { ++*alive; }
    ~CountedScene() override { --*alive; }
};

TEST_F(AppTest, AMovieControllerAnswersForItsScenesExtraReference) {
    int alive = 0;
    auto held = [&] {
        auto s = px::make<CountedScene>(&alive);
        s->retain();  // the extra reference start-up puts on the title scene
        // The local pointer gives up its reference on return. The extra one alone keeps the scene
        // alive, so the raw pointer stays valid until the controller releases it.
        return s.get();
    };
    ANDROIDPlayMovie* first = ANDROIDPlayMovie::create(held());
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), first);
    EXPECT_EQ(alive, 1);
    ANDROIDPlayMovie::create(held());
    // The count went from 1 to 2 when the second scene was made and is back at 1 because the first
    // was destroyed.
    EXPECT_EQ(alive, 1) << "a second controller replaces the first and lets its scene go";
    ANDROIDPlayMovie::dropSharePlayer();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
}

TEST_F(GameAppTest, AnApplicationGoneBeforeTheMovieEndsTakesTheTitleWithIt) {
    {
        // The fixture's app is not launched in this test, so the player can only belong to `other`
        // and has to vanish with it at the end of the block.
        GameApp other;
        ASSERT_TRUE(other.applicationDidFinishLaunching());
        ASSERT_NE(ANDROIDPlayMovie::sharePlayer(), nullptr);
    }
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
    movieEnd();
    h.frames(1);
    EXPECT_EQ(h.scene(), nullptr);
}

}  // namespace
