/*
 * Checks the calls between the game and its host in both directions. Outward, one table of
 * AppWorkApi calls is run twice, first with each host method registered and then without, and the
 * recorded class, method, signature and arguments are compared. Inward, the native entry points
 * are called from the game thread and from a second one, where their work has to wait for the next
 * frame. A log sink that notes the writing thread of each line shows where that work really ran.
 */
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

#include "app/app_work_api.h"
#include "app/game_app.h"
#include "app/map1_share.h"
#include "engine/platform/log.h"
#include "hosts/launch/native_entry.h"
#include "tests/app/app_test_support.h"

namespace {

using apptest::AppTest;

constexpr const char* kActivity = "com/vellomir/pebblox/AppActivity";
// JNI signatures for methods that take one or two strings and return nothing. The host is given
// the signature along with the name, so both must match.
const char* const kOneString = "(Ljava/lang/String;)V";
const char* const kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

// The call is stored as a function so that a test can first register or clear host methods and
// then make it.
struct OutwardCase {
    const char* what;
    std::function<void()> call;
    px::HostCall expected;  // className, method, signature, args
    bool logsWhenMissing;   // only the no-argument methods say that the host lacks them
};

// The method names are matched as text, so their spelling has to stay exactly as the host has it.
// Each case names just the first four fields of the expected call; whether the method was present
// is left to the tests.
std::vector<OutwardCase> outwardCases() {
    return {
        {"callMore",
         [] { AppWorkApi::callMore(); },
         {kActivity, "sendMSG_MoreAPPClick", "()V", {}},
         true},
        {"callShare", [] { AppWorkApi::callShare(); }, {kActivity, "showShare", "()V", {}}, true},
        {"exit dialog",
         [] { AppWorkApi::callJavaStaticVoidMathod("sendMSG_ColoseAPPDialog"); },
         {kActivity, "sendMSG_ColoseAPPDialog", "()V", {}},
         true},
        {"stop sound",
         [] { AppWorkApi::callJavaStaticVoidMathod("stopPlaySound"); },
         {kActivity, "stopPlaySound", "()V", {}},
         true},
        {"host sound",
         [] { AppWorkApi::callJavaPlayEffect("chinese"); },
         {kActivity, "tessaPlaySound", kOneString, {"chinese"}},
         false},
        {"event",
         [] { AppWorkApi::umCountEvent("kapianku_click"); },
         {kActivity, "umCountEvent", kOneString, {"kapianku_click"}},
         false},
        {"event with a Chinese label",
         [] { AppWorkApi::umCountEventAndLabel("play_click", "天文馆"); },
         {kActivity, "umCountEventAndLabel", kTwoStrings, {"play_click", "天文馆"}},
         false},
        {"event with a label beyond the BMP",
         [] { AppWorkApi::umCountEventAndLabel("friend_click", "皮帕家 \xF0\xA0\x80\x80"); },
         {kActivity,
          "umCountEventAndLabel",
          kTwoStrings,
          {"friend_click", "皮帕家 \xF0\xA0\x80\x80"}},
         false},
        {"null text goes out empty",
         [] { AppWorkApi::umCountEventAndLabel("e", nullptr); },
         {kActivity, "umCountEventAndLabel", kTwoStrings, {"e", ""}},
         false},
    };
}

TEST_F(AppTest, EveryOutwardCallReachesItsHostMethod) {
    for (const OutwardCase& c : outwardCases()) {
        std::vector<std::string> received;
        bool called = false;
        // The handler writes to locals of this loop pass by reference, which is why it is removed
        // again at the end of the pass.
        h.host().registerMethod(c.expected.className, c.expected.method, c.expected.signature,
                                [&](const std::vector<std::string>& args) {
                                    called = true;
                                    received = args;
                                });
        // Clearing drops the recorded calls but keeps the registration, since the handler must
        // still be reached below.
        h.host().clear();
        c.call();
        ASSERT_EQ(h.host().calls().size(), 1u) << c.what;
        const px::HostCall& made = h.host().calls()[0];
        EXPECT_EQ(made.className, c.expected.className) << c.what;
        EXPECT_EQ(made.method, c.expected.method) << c.what;
        EXPECT_EQ(made.signature, c.expected.signature) << c.what;
        EXPECT_TRUE(called) << c.what;
        EXPECT_EQ(received, c.expected.args) << c.what << ": the text arrives unchanged";
        h.host().removeMethod(c.expected.method);
    }
}

TEST_F(AppTest, AMissingHostMethodIsLoggedOnlyForNoArgumentCalls) {
    for (const OutwardCase& c : outwardCases()) {
        h.clearLog();
        h.host().clear();
        c.call();
        ASSERT_EQ(h.host().calls().size(), 1u) << c.what;
        EXPECT_FALSE(h.host().calls()[0].present) << c.what;
        std::vector<std::string> expected;
        // For calls with arguments the list stays empty, so a single stray log line fails the
        // case.
        if (c.logsWhenMissing) expected = {"app==========", "jni:此方法不存在"};
        EXPECT_EQ(h.logLines(), expected) << c.what;
    }
}

TEST_F(AppTest, TheGameGoesOnAfterAMissingMethod) {
    int events = 0;
    h.host().registerMethod(kActivity, "umCountEvent", kOneString, [&](auto&) { ++events; });
    AppWorkApi::callJavaStaticVoidMathod("sendMSG_NoSuchMethod");
    std::vector<int> at = linePositions({"app==========", "jni:此方法不存在"});
    // A position below zero would mean that the line was not logged; the second line must follow
    // directly, with nothing in between.
    EXPECT_TRUE(at[0] >= 0 && at[1] == at[0] + 1) << "the two lines, one after the other";
    AppWorkApi::umCountEvent("parent");
    EXPECT_EQ(events, 1);
}

// Runs `entry` on a second thread and waits for it.
void fromOtherThread(void (*entry)(JNIEnv*, jclass)) {
    // The join makes sure the entry point has returned before the test looks at its effects, so
    // what is still undone then was put off to a frame.
    std::thread t([entry] { entry(nullptr, nullptr); });
    t.join();
}

// Log lines may arrive from two threads, so the map is used under the mutex. The sink captures
// this object and is removed in the destructor body, before the map and mutex are destroyed.
class EntryPointTest : public AppTest {
  protected:
    EntryPointTest() {
        h.host().registerMethod(kActivity, "sendMSG_PlayVedio", "()V", [](auto&) {});
        sink = px::addLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            // A line logged more than once keeps the thread of its last appearance.
            threadOf[line] = std::this_thread::get_id();
        });
    }
    ~EntryPointTest() override { px::removeLogSink(sink); }
    std::thread::id loggedOn(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        // A default thread id belongs to no running thread and stands for "never logged".
        return threadOf.count(line) ? threadOf[line] : std::thread::id();
    }

    GameApp app;
    std::mutex mutex;
    std::map<std::string, std::thread::id> threadOf;
    int sink = 0;
};

TEST_F(EntryPointTest, AMovieEndFromAnotherThreadRunsOnTheGameThreadAtTheNextFrame) {
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    h.frames(1);
    fromOtherThread(Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd);
    EXPECT_EQ(loggedOn("playEnd======="), std::thread::id()) << "nothing ran on that thread";
    // The player still exists, so the movie's end has been queued but not yet handled.
    EXPECT_NE(ANDROIDPlayMovie::sharePlayer(), nullptr);
    h.frames(1);  // the handed-over work runs first, the scene change at the frame's end
    EXPECT_EQ(loggedOn("########ANDROIDPlayMovie  removeMoviePlayer"), std::this_thread::get_id());
    EXPECT_EQ(loggedOn("playEnd======="), std::this_thread::get_id());
    ASSERT_NE(h.layer(), nullptr);
    EXPECT_EQ(h.layer()->typeName(), "MainScene");
}

TEST(EntryPoints, CloseEndsTheEngineAtItsNextFrameFromEitherThread) {
    for (bool other : {false, true}) {
        // Each pass gets its own engine, because the first pass leaves its director ended.
        px::Harness local;
        if (other)
            fromOtherThread(Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp);
        else
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(nullptr, nullptr);
        // Even a call on the game thread does not end the director on the spot; that waits for the
        // frame.
        EXPECT_FALSE(local.director().isEnded()) << "other thread: " << other;
        local.frames(1);
        EXPECT_TRUE(local.director().isEnded()) << "other thread: " << other;
    }
}

TEST_F(EntryPointTest, AShareCompletionReachesOnlyALiveMapOneLayer) {
    int first = 0, second = 0;
    auto share = [] {
        Java_com_vellomir_nativetools_AndroidToolsForNative_shareOnComplete(nullptr, nullptr);
    };
    share();  // no map: nothing happens
    EXPECT_FALSE(hasMap1ShareCallback());

    // Only the addresses matter: a registration is tied to its owner's address, and clearing works
    // for that owner alone.
    int a = 0, b = 0;  // two layers' identities
    setMap1ShareCallback(&a, [&] { ++first; });
    share();
    EXPECT_EQ(first, 1);

    setMap1ShareCallback(&b, [&] { ++second; });  // a newer map-1 layer
    // Here the new layer registers before the old one clears. If clearing ignored the owner, the
    // newer callback would be lost and second would stay 0.
    clearMap1ShareCallback(&a);                   // the older one dies afterwards
    share();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "the newer layer keeps its registration";

    std::thread::id ranOn;
    // Registering again under the same owner replaces the callback, so second no longer counts
    // from here on.
    setMap1ShareCallback(&b, [&] { ranOn = std::this_thread::get_id(); });
    fromOtherThread(Java_com_vellomir_nativetools_AndroidToolsForNative_shareOnComplete);
    // Still the default id: the callback has not run on the other thread, and it runs during the
    // next frame instead.
    EXPECT_EQ(ranOn, std::thread::id());
    h.frames(1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    clearMap1ShareCallback(&b);
    share();
    EXPECT_FALSE(hasMap1ShareCallback());
    EXPECT_EQ(second, 1);
}

TEST(EntryPointsWithoutAnEngine, DoNothingButLog) {
    // No harness is created in this test, so the entry points find no director. Output to stderr
    // is switched off for the calls and must be switched on again for later tests.
    px::setLogToStderr(false);
    std::vector<std::string> lines;
    int sink = px::addLogSink([&](const std::string& l) { lines.push_back(l); });
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(nullptr, nullptr);
    Java_com_vellomir_nativetools_AndroidToolsForNative_shareOnComplete(nullptr, nullptr);
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(nullptr, nullptr);
    px::removeLogSink(sink);
    px::setLogToStderr(true);
    // The one line comes from the movie's end; the share and close calls leave no trace.
    EXPECT_EQ(lines, (std::vector<std::string>{"########ANDROIDPlayMovie  removeMoviePlayer"}));
}

}  // namespace
