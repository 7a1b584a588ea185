/*
 * Exercises the life of a game from launch to shutdown, as a host would drive it. Clock and seed
 * come from environment variables, launchGame builds the runtime from the options and installs its
 * services, and step then advances it frame by frame. Requests such as the movie's end or closing
 * the app take effect in a later step, so the tests step before they look. There is one current
 * game per process, shared by the free functions and static lookups, and the fixture shuts it down
 * after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

#include "app/android_play_movie.h"
#include "app/game_app.h"
#include "app/global.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/platform/clock.h"
#include "engine/platform/host.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/resources/file_system.h"
#include "engine/storage/store.h"
#include "hosts/launch/launcher.h"
#include "hosts/launch/native_entry.h"
#include "tests/engine/resources/test_support.h"

namespace {

// Sets an environment variable for the object's life (unset: nullopt).
class EnvVar {
  public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        // An empty optional means the variable did not exist before, which is different from an
        // empty value, so it is removed rather than set to "".
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Just the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(LaunchEnvironment, ReadsWholeNumbersAndIgnoresTheRest) {
    struct Case {
        std::optional<std::string> clock, seed;
        std::optional<int64_t> wantClock;
        std::optional<uint64_t> wantSeed;
    };
    // The clock is signed and may be negative, while the seed is unsigned and reaches 2^64 - 1,
    // the value in the third row. Trailing letters, a minus sign on the seed, a fraction and a
    // number too large for 64 bits are all refused whole: "12abc" does not become 12.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"1503043061", "42", 1503043061, 42},
        {"-5", "18446744073709551615", -5, 18446744073709551615ull},
        {"", "", std::nullopt, std::nullopt},
        {"12abc", "-1", std::nullopt, std::nullopt},
        {"99999999999999999999", "1.5", std::nullopt, std::nullopt},
    };
    px::testing::LogCapture log;
    for (const Case& c : cases) {
        // Both variables are restored at the end of each pass, so no case sees the values of the
        // one before.
        EnvVar clock("PEBBLOX_CLOCK", c.clock), seed("PEBBLOX_SEED", c.seed);
        LaunchEnvironment env = readLaunchEnvironment();
        EXPECT_EQ(env.clock, c.wantClock) << c.clock.value_or("(unset)");
        EXPECT_EQ(env.seed, c.wantSeed) << c.seed.value_or("(unset)");
    }
    // The last two rows give two bad values each, which makes four lines. Unset and empty
    // variables are passed over without one.
    EXPECT_EQ(log.count(), 4u) << "one line per value that is not a whole number\n" << log.joined();
}

// The options hold pointers to the host and audio members, so the game must be gone before these
// are destroyed. The destructor body sees to that, since it runs ahead of the members' own
// destructors. It also runs after tests that have already shut the game down.
class LauncherTest : public ::testing::Test {
  protected:
    LauncherTest() {
        Global::resetForNewProcess();
        host.registerMethod("com/vellomir/pebblox/AppActivity", "sendMSG_PlayVedio", "()V",
                            [](auto&) {});
        options.frameWidth = 1024;
        options.frameHeight = 768;
        options.assetRoot = assets.root().string();
        options.dataDir = assets.root() / "data";
        options.viewName = "host";
        options.host = &host;
        options.audio = &audio;
        // Both audio outputs share one recorder, so their calls end up in a single list in the
        // order they were made.
        options.audio2 = &audio;
    }
    ~LauncherTest() override { shutdownGame(); }

    px::testing::TempAssets assets;
    px::testing::LogCapture log;
    px::InProcessHost host;
    px::RecordingAudio audio;
    LaunchOptions options;
};

TEST_F(LauncherTest, LaunchInstallsTheServicesAndStartsTheGame) {
    // Set before the launch, which is when the values are read, and kept until the test ends.
    EnvVar clock("PEBBLOX_CLOCK", "1503043061"), seed("PEBBLOX_SEED", "7");
    GameRuntime* game = launchGame(options);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(currentGame(), game);
    EXPECT_TRUE(game->launched());
    EXPECT_EQ(px::Director::getInstance(), &game->director());
    EXPECT_EQ(GameApp::getInstance(), &game->app());
    EXPECT_EQ(game->director().getFrameSize(), (px::Size{1024, 768}));
    EXPECT_EQ(game->app().getView()->name, "host");
    EXPECT_EQ(&px::services().host(), &host);
    EXPECT_EQ(&px::services().audio(), &audio);
    EXPECT_EQ(&px::services().store(), &game->store());
    EXPECT_EQ(&px::services(), &game->services());
    EXPECT_EQ(game->store().path(), options.dataDir / "store.sqlite");
    EXPECT_EQ(px::FileSystem::assetRoot(), assets.root().string());
    EXPECT_EQ(px::services().clock().now(), 1503043061);
    px::Random expected(7);
    // The first number drawn here must be the first of seed 7, so this also fails if the launch
    // itself uses up a number.
    EXPECT_EQ(px::services().random().next(), expected.next());

    std::vector<std::string> startLines;
    for (auto& line : log.lines())
        if (line.rfind("Pebblox: ", 0) == 0) startLines.push_back(line);
    EXPECT_EQ(startLines, (std::vector<std::string>{
                              "Pebblox: start: frame 1024 x 768",
                              "Pebblox: start: assets \"" + assets.root().string() + "\""}))
        << "the two start-up lines of the system log";

    ASSERT_EQ(host.calls().size(), 1u);
    EXPECT_EQ(host.calls()[0].method, "sendMSG_PlayVedio");
    // A frame without the movie's end changes nothing: the scene name stays empty until the end is
    // reported and another step has run.
    game->step(1.0f / 60);
    EXPECT_EQ(game->runningSceneName(), "");
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(nullptr, nullptr);
    game->step(1.0f / 60);
    EXPECT_EQ(game->runningSceneName(), "MainScene");
    EXPECT_TRUE(game->isRunning());
}

TEST_F(LauncherTest, ALaunchWithoutASeedDrawsAFreshSequence) {
    // The first draw after each launch from the source's state at process start; a seed
    // gives the same one every time, no seed a new one.
    auto firstDraw = [&](std::optional<std::string> seedText) {
        // With nullopt this removes a seed inherited from the shell too, so the unseeded launches
        // really have none. The variable is restored when the lambda returns, after the number has
        // been drawn.
        EnvVar seed("PEBBLOX_SEED", seedText);
        launchGame(options);
        return px::services().random().next();
    };
    EXPECT_EQ(firstDraw("7"), firstDraw("7"));
    EXPECT_NE(firstDraw(std::nullopt), firstDraw(std::nullopt));
}

TEST_F(LauncherTest, TouchesArriveInDesignCoordinates) {
    GameRuntime* game = launchGame(options);
    auto scene = px::Scene::create();
    auto layer = px::Layer::create();
    std::vector<std::pair<char, px::Vec2>> seen;
    auto listener = std::make_shared<px::TouchListener>();
    listener->onBegan = [&](px::Touch& t) {
        seen.push_back({'b', t.location});
        return true;
    };
    listener->onMoved = [&](px::Touch& t) { seen.push_back({'m', t.location}); };
    listener->onEnded = [&](px::Touch& t) { seen.push_back({'e', t.location}); };
    listener->onCancelled = [&](px::Touch& t) { seen.push_back({'c', t.location}); };
    layer->addTouchListener(listener);
    scene->addChild(layer.get());
    game->director().runWithScene(scene.get());
    // The scene change happens in a frame, so one step passes before the first touch is sent.
    game->step(1.0f / 60);

    // 1024 x 768 pixels show 1706.67 x 1280 design units; pixel y runs down.
    game->touch(0, 0, 0);
    game->touch(1, 512, 384);
    game->touch(2, 1024, 768);
    game->touch(0, 300, 600);
    game->touch(3, 300, 600);
    game->touch(7, 1, 1);  // not a phase: ignored
    const std::vector<std::pair<char, px::Vec2>> want = {{'b', {0, 1280}},
                                                         {'m', {853.3333f, 640}},
                                                         {'e', {1706.6666f, 0}},
                                                         {'b', {500, 280}},
                                                         {'c', {500, 280}}};
    // Six touches were sent and five are wanted, so the size also proves that phase 7 reached no
    // listener. It has to hold before the loop indexes both lists.
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].first, want[i].first) << i;
        EXPECT_NEAR(seen[i].second.x, want[i].second.x, 0.01) << i;
        EXPECT_NEAR(seen[i].second.y, want[i].second.y, 0.01) << i;
    }
}

TEST_F(LauncherTest, PauseAndResumeHappenOnceEach) {
    GameRuntime* game = launchGame(options);
    // Drops what the launch itself recorded, so that the list holds just the effects of the calls
    // below.
    audio.clear();
    game->resume();  // not in the background: nothing to do
    game->pause();
    game->pause();
    game->resume();
    game->resume();
    std::vector<std::string> ops;
    for (auto& c : audio.calls()) ops.push_back(c.op);
    // Two pauses and three resumes leave one set of each. The resume before the first pause would
    // otherwise put its calls at the front.
    EXPECT_EQ(ops, (std::vector<std::string>{"pauseBackgroundMusic", "pauseAllEffects",
                                             "resumeBackgroundMusic", "resumeAllEffects"}));
}

TEST_F(LauncherTest, ASecondLaunchReplacesTheFirstAndShutdownRemovesEverything) {
    launchGame(options);
    ASSERT_NE(ANDROIDPlayMovie::sharePlayer(), nullptr);
    GameRuntime* second = launchGame(options);
    EXPECT_EQ(currentGame(), second);
    EXPECT_EQ(GameApp::getInstance(), &second->app());
    EXPECT_EQ(px::Director::getInstance(), &second->director());
    // The host outlives both games, so its list holds one movie request from each launch.
    EXPECT_EQ(host.calls().size(), 2u) << "each launch asks for the movie";
    second->step(1.0f / 60);
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(nullptr, nullptr);
    second->step(1.0f / 60);
    EXPECT_EQ(second->runningSceneName(), "MainScene");

    Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(nullptr, nullptr);
    second->step(1.0f / 60);
    // Closing stops the game and empties the scene name, but the runtime itself can still be asked
    // until shutdownGame removes it.
    EXPECT_FALSE(second->isRunning());
    EXPECT_EQ(second->runningSceneName(), "");

    shutdownGame();
    EXPECT_EQ(currentGame(), nullptr);
    EXPECT_EQ(px::Director::getInstance(), nullptr);
    EXPECT_EQ(GameApp::getInstance(), nullptr);
    // The services (the host, the store, ...) are reached only through the director.
    EXPECT_EQ(ANDROIDPlayMovie::sharePlayer(), nullptr);
}

// The host's two queries as another thread sees them: the state after the last frame.
TEST_F(LauncherTest, QueriesFromAnotherThreadAnswerAsOfTheLastFrame) {
    using Answer = std::pair<bool, std::string>;
    auto fromOtherThread = [] {
        Answer a;
        // Both queries run on the new thread, and the join comes before the answer is read, so the
        // local can be filled by reference.
        std::thread t([&a] { a = {gameIsRunning(), gameRunningScene()}; });
        t.join();
        return a;
    };
    auto onThisThread = [] { return Answer{gameIsRunning(), gameRunningScene()}; };

    EXPECT_EQ(fromOtherThread(), (Answer{false, ""})) << "no game yet";
    GameRuntime* game = launchGame(options);
    // No step has run yet: launching already updates what other threads see, and so does shutting
    // down, as the last check shows.
    EXPECT_EQ(fromOtherThread(), (Answer{true, ""})) << "launched, no scene";
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(nullptr, nullptr);
    game->step(1.0f / 60);
    EXPECT_EQ(fromOtherThread(), (Answer{true, "MainScene"}));

    // Between frames the game-loop thread sees its own changes; others see the last frame's.
    game->director().getRunningScene()->removeAllChildren();
    EXPECT_EQ(onThisThread(), (Answer{true, ""}));
    EXPECT_EQ(fromOtherThread(), (Answer{true, "MainScene"}));
    game->step(1.0f / 60);
    EXPECT_EQ(fromOtherThread(), (Answer{true, ""}));

    Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(nullptr, nullptr);
    game->step(1.0f / 60);
    // The game has ended but has not been shut down; the next launch replaces it directly.
    EXPECT_EQ(fromOtherThread(), (Answer{false, ""})) << "ended";
    launchGame(options);
    EXPECT_EQ(fromOtherThread(), (Answer{true, ""})) << "a new launch";
    shutdownGame();
    EXPECT_EQ(fromOtherThread(), (Answer{false, ""})) << "shut down";
}

}  // namespace
