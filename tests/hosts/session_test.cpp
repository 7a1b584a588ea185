// The desktop session's side of the host bridge: each host method the game calls reaches the
// matching host duty, and analytics events land in analytics.jsonl as the game sent them.
#include "hosts/desktop/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/app_work_api.h"
#include "engine/audio/audio.h"

using namespace pebblox;
namespace fs = std::filesystem;

namespace {

// Gives each test a temporary directory of its own and one recorder that serves as both audio
// arguments of the session. After listen, duties holds the names of the host duties in the order
// they were called.
struct SessionTest : ::testing::Test {
    fs::path dir;
    px::RecordingAudio audio;
    std::vector<std::string> duties;
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the template has to be a writable string.
        std::string t = (fs::temp_directory_path() / "pebblox-session-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    Options options() {
        const char* b = std::getenv("PEBBLOX_BUILD_DIR");
        Options o;
        o.assets = ((b ? fs::path(b) : fs::current_path()) / "assets").string();
        o.dataDir = (dir / "data").string();
        // A fixed clock makes the time written with each analytics event predictable; the
        // analytics test compares against this number.
        o.clock = 1503043061;
        o.seed = 1;
        return o;
    }
    // Call it before launch, which already asks for the intro movie; callbacks set later would
    // miss that. They capture the fixture, so the session must not use them after the fixture is
    // gone.
    void listen(Session& s) {
        HostUi& ui = s.ui();
        ui.playIntroMovie = [this] { duties.push_back("movie"); };
        ui.showMoreApps = [this] { duties.push_back("more apps"); };
        ui.showShare = [this] { duties.push_back("share"); };
        ui.showExitDialog = [this] { duties.push_back("exit dialog"); };
        ui.playHostSound = [this](const std::string& n) { duties.push_back("sound " + n); };
        ui.stopHostSound = [this] { duties.push_back("stop sound"); };
    }
};

TEST_F(SessionTest, EveryHostMethodReachesItsDuty) {
    Session session(options(), audio, audio);
    listen(session);
    ASSERT_TRUE(session.launch(nullptr)) << session.error();
    EXPECT_EQ(duties, std::vector<std::string>{"movie"}) << "the launch asks for the movie";
    struct Case {
        std::function<void()> call;
        const char* duty;
    };
    // Covers both ways into the host: calls with a function of their own, and
    // callJavaStaticVoidMathod, which picks the duty by a method name.
    for (const Case& c : {
             Case{[] { AppWorkApi::callMore(); }, "more apps"},
             Case{[] { AppWorkApi::callShare(); }, "share"},
             Case{[] { AppWorkApi::callJavaStaticVoidMathod("sendMSG_ColoseAPPDialog"); },
                  "exit dialog"},
             Case{[] { AppWorkApi::callJavaPlayEffect("chinese"); }, "sound chinese"},
             Case{[] { AppWorkApi::callJavaPlayEffect("english"); }, "sound english"},
             Case{[] { AppWorkApi::callJavaStaticVoidMathod("stopPlaySound"); }, "stop sound"},
         }) {
        // Drops what earlier calls left, at first the launch's "movie", so the comparison proves
        // that one call causes exactly one duty.
        duties.clear();
        c.call();
        EXPECT_EQ(duties, std::vector<std::string>{c.duty});
    }
}

TEST_F(SessionTest, AnalyticsEventsAreAppendedAsJsonLinesWithTheirLabels) {
    // Both runs use the same data directory, and the first session is destroyed before the second
    // starts. A session that truncated the file on opening would leave two lines instead of four.
    for (int run = 0; run < 2; ++run) {
        Session session(options(), audio, audio);
        ASSERT_TRUE(session.launch(nullptr)) << session.error();
        AppWorkApi::umCountEvent("kapianku_click");
        AppWorkApi::umCountEventAndLabel("play_click", "爆米花");
        // With the method removed, the labelled event after it must leave no line: three events
        // are sent in each run and two are written.
        session.host().removeMethod("umCountEventAndLabel");
        AppWorkApi::umCountEventAndLabel("friend_click", "皮帕家");  // the host lacks it now
    }
    std::ifstream in(dir / "data" / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u) << "two events a run, each run appended";
    // Steps by two because each run writes a pair, the plain event first and the labelled one
    // second.
    for (size_t i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(lines[i]["event"], "kapianku_click");
        // An event without a label has no such key at all, rather than an empty one.
        EXPECT_FALSE(lines[i].contains("label"));
        EXPECT_EQ(lines[i + 1]["event"], "play_click");
        EXPECT_EQ(lines[i + 1]["label"], "爆米花");
        EXPECT_EQ(lines[i + 1]["time"], 1503043061) << "the device clock of the session";
    }
}

}  // namespace
