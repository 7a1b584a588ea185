// Runs the desktop program headlessly, as a user or a script would, and reads what it wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/image.h"
#include "engine/storage/store.h"

// Each test starts the built program as a child process, waits for it to end, and judges it by its
// exit status, its standard error and the files it wrote: a trace with one JSON object per line,
// screenshots, a store and an event log. The fixture gives every test a fresh temporary folder for
// scripts and results. The child gets a copy of this process's environment, read through environ,
// in which a test can replace or remove variables without changing its own.
extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Without the variable the tests expect to be run from inside the build folder.
fs::path buildDir() {
    const char* b = std::getenv("PEBBLOX_BUILD_DIR");
    return b ? fs::path(b) : fs::current_path();
}

// A status of -1 means the program could not be started and 128 that it did not exit normally, so
// neither can be mistaken for the codes 0 to 3 that the tests expect.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs build/bin/pebblox with the arguments; stderr is captured. `env` entries NAME=VALUE
// replace the inherited ones, and a bare NAME removes it.
Outcome pebblox(const std::vector<std::string>& args, const fs::path& dir,
                const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {(buildDir() / "bin" / "pebblox").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, so that vector must not grow or change from
    // here until the child has been started.
    for (auto& a : all) argv.push_back(a.data());
    // Both the argument and the environment list must end in a null pointer, which is how the
    // child finds their end.
    argv.push_back(nullptr);
    fs::path errFile = dir / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Truncating matters because several tests run the program more than once in one folder, and
    // each outcome must hold only its own messages.
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        for (auto& change : env) {
            // The "=" keeps a change to HOME from also removing a variable such as HOMEPAGE. For a
            // bare name find gives npos, so substr returns the whole name.
            std::string prefix = change.substr(0, change.find('=')) + "=";
            replaced |= v.rfind(prefix, 0) == 0;
        }
        if (!replaced) vars.push_back(v);
    }
    // Bare names were dropped in the loop above and have no value to add back.
    for (auto& change : env)
        if (change.find('=') != std::string::npos) vars.push_back(change);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid;
    Outcome r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
        int st = 0;
        // Waiting first means the error file is complete when it is read below, and no zombie
        // process is left.
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    }
    posix_spawn_file_actions_destroy(&fa);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

// Gives the trace lines in the order they were written. A line that is not valid JSON throws,
// which fails the calling test.
std::vector<json> readTrace(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

struct Headless : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so a missing pack gives this one message
        // and not a string of odd failures.
        ASSERT_TRUE(fs::is_directory(buildDir() / "assets"))
            << "the asset pack is missing: build the default target first";
        std::string t = (fs::temp_directory_path() / "pebblox-headless-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const std::string& name, const std::string& text) {
        // The unnamed stream is closed at the end of the statement, so the child finds the whole
        // script.
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // Clock and seed are fixed so that runs can be repeated, and the data folder lies under the
    // test's own, away from the user's. Tests about those options build their own lists.
    std::vector<std::string> common() {
        return {"--headless", "--data-dir", (dir / "data").string(), "--clock", "1503043061",
                "--seed",     "7"};
    }
};

TEST_F(Headless, ScriptedVisitTracesScenesSoundsAndHostCallsInOrder) {
    auto script = write("visit.script",
                        "wait 0.5\nmovie-end\nwait 1\nexpect-scene MainScene\n"
                        "tap 960 420\nwait 1\nexpect-scene SecondScene\nwait 3\n"
                        "tap 100 1200\nwait 0.5\nexpect-scene MainScene\n");
    auto args = common();
    args.insert(args.end(), {"--script", script.string(), "--trace", (dir / "t.jsonl").string()});
    Outcome r = pebblox(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // What the visit must show, in this order (other lines may come between), at these game
    // times: a scene change or a tap's effect lands one frame after the command.
    constexpr double f = 1.0 / 60;
    struct Expected {
        const char* kind;
        const char* what;  // scene name, host method or sound path
        double t;
    };
    // The first tap comes after waits of 0.5 and 1 second. The tap itself takes one frame, then
    // come waits of 1 and 3 seconds, so the second is at 1.5 + 1/60 + 4, about 5.517.
    const double tap1 = 1.5, tap2 = tap1 + f + 1 + 3;
    const Expected expected[] = {
        {"host", "sendMSG_PlayVedio", 0},
        {"audio", "res/mainScene/audio/main_bg.mp3", 0.5 + f},
        {"scene", "MainScene", 0.5 + f},
        {"audio", "res/mainScene/audio/main_qiqiu.mp3", tap1 + f},
        {"scene", "SecondScene", tap1 + f + 0.7},
        {"host", "stopPlaySound", tap2 + f},
        {"audio", "res/public/audio/a7back.mp3", tap2 + f},
        {"scene", "MainScene", tap2 + 2 * f},
    };
    // Index of the next expected entry. It moves only on a match, so extra lines are passed over
    // but a wrong order leaves entries unmatched.
    size_t next = 0;
    std::vector<std::string> scenes;
    for (auto& e : readTrace(dir / "t.jsonl")) {
        ASSERT_TRUE(e.contains("t")) << e.dump();
        std::string kind = e["kind"];
        if (kind == "scene") scenes.push_back(e["name"]);
        // The end test must come first: once everything is matched, expected[next] would lie past
        // the array.
        if (next == std::size(expected) || kind != expected[next].kind) continue;
        // Each kind keeps its name in a different field. Audio lines may have no path, so that one
        // is read with a default where the others would throw.
        std::string what = kind == "scene"   ? e["name"].get<std::string>()
                           : kind == "host"  ? e["method"].get<std::string>()
                           : kind == "audio" ? e.value("path", "")
                                             : "";
        if (what != expected[next].what) continue;
        // The tolerance is far below one frame (about 0.0167), so an event that is a single frame
        // early or late fails.
        EXPECT_NEAR(e["t"].get<double>(), expected[next].t, 0.002) << e.dump();
        ++next;
    }
    // The message is built only on failure, when next is still inside the array.
    EXPECT_EQ(next, std::size(expected)) << "missing from the trace: " << expected[next].what;
    // The loop above lets extra lines through, so the full list is compared here to catch an
    // unwanted scene change.
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainScene", "SecondScene", "MainScene"}));
}

TEST_F(Headless, ScreenshotsDecodeAndShowTheTitleSky) {
    auto script = write("shot.script", "movie-end\nwait 0.5\nshot title\n");
    auto args = common();
    args.insert(args.end(), {"--script", script.string(), "--shots", (dir / "shots").string(),
                             "--size", "480x320"});
    Outcome r = pebblox(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dir / "shots" / "title.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    px::ImageResult img = px::decodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(img.ok()) << img.error;
    EXPECT_EQ(img.image.width, 480);
    EXPECT_EQ(img.image.height, 320);
    // The top-left corner is sky: a light cyan, as the title's sky is.
    const uint8_t* corner = &img.image.rgba[(size_t(5) * 480 + 5) * 4];
    EXPECT_GE(corner[1], 230);
    EXPECT_GE(corner[2], 220);
    EXPECT_LE(corner[0], 215);
    // And the red balloon is there.
    int red = 0;
    // Steps one pixel, four bytes, at a time; the comparison adds 1 for each strongly red pixel.
    // Of 480 * 320 = 153600 pixels more than 200 must match, enough to rule out a few stray ones.
    for (size_t i = 0; i < img.image.rgba.size(); i += 4)
        red += img.image.rgba[i] > 200 && img.image.rgba[i + 1] < 90 && img.image.rgba[i + 2] < 90;
    EXPECT_GT(red, 200);
}

TEST_F(Headless, BadScriptNamesTheLineExitsTwoAndWritesNothing) {
    auto script = write("bad.script", "movie-end\nwait 1\ntap 1 two\n");
    auto args = common();
    args.insert(args.end(), {"--script", script.string()});
    Outcome r = pebblox(args, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    // The first two lines are valid, yet no store exists: the whole script is checked before the
    // game starts.
    EXPECT_FALSE(fs::exists(dir / "data" / "store.sqlite"));
}

TEST_F(Headless, FailedExpectationStopsWithStatusOne) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Without the movie's end the title never starts; after the close request nothing runs.
    for (Case c : {Case{"wait 0.5\nexpect-scene MainScene\n",
                        "line 2: expected scene MainScene, but no scene is running"},
                   Case{"movie-end\nwait 0.5\nclose\nwait 1\nexpect-scene MainScene\n",
                        "line 5: expected scene MainScene, but the game has ended"}}) {
        auto script = write("expect.script", c.script);
        auto args = common();
        args.insert(args.end(), {"--script", script.string()});
        Outcome r = pebblox(args, dir);
        // Status 1 means the script ran and an expectation failed, while a script that cannot be
        // read gives 2.
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(Headless, DataDirectoryKeepsItsFilesAcrossRuns) {
    // A card collected earlier is in the store before the game starts.
    {
        // The inner scope closes this store before the program opens the same file.
        px::Store store(dir / "data" / "store.sqlite");
        // Without this check a card that never reached the disk would look like one lost by the
        // program.
        ASSERT_TRUE(store.isPersistent());
        store.setBool("card_3", true);
    }
    // The parents' button sends the "parent" analytics event; each run appends one line.
    auto script = write("parent.script", "movie-end\nwait 0.5\ntap 1800 1180\nwait 0.5\n");
    auto args = common();
    args.insert(args.end(), {"--script", script.string()});
    ASSERT_EQ(pebblox(args, dir).status, 0);
    ASSERT_EQ(pebblox(args, dir).status, 0);
    EXPECT_TRUE(px::Store(dir / "data" / "store.sqlite").getBool("card_3"))
        << "the card survives two restarts";
    std::ifstream in(dir / "data" / "analytics.jsonl");
    std::vector<json> events;
    for (std::string line; std::getline(in, line);) events.push_back(json::parse(line));
    // Two runs with one tap each must give exactly two lines, so the second run appends and does
    // not start the file again.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "parent");
    EXPECT_EQ(events[1]["event"], "parent");
}

TEST_F(Headless, DefaultDataDirectoryIsTheUsersOne) {
    auto script = write("parent.script", "movie-end\nwait 0.5\ntap 1800 1180\nwait 0.5\n");
    struct Case {
        std::vector<std::string> env;
        fs::path expected;
    };
    // The first case sets XDG_DATA_HOME. The second removes it, so the folder has to be built from
    // HOME.
    for (const Case& c :
         {Case{{"XDG_DATA_HOME=" + (dir / "xdg").string()}, dir / "xdg" / "pebblox"},
          Case{{"XDG_DATA_HOME", "HOME=" + (dir / "home").string()},
               dir / "home" / ".local" / "share" / "pebblox"}}) {
        SCOPED_TRACE(c.expected.string());
        // common() is not used here because its --data-dir would hide the default that is being
        // tested.
        Outcome r = pebblox({"--headless", "--script", script.string()}, dir, c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(c.expected / "store.sqlite"));
        EXPECT_TRUE(fs::exists(c.expected / "analytics.jsonl"));
    }
}

TEST_F(Headless, UnwritableRecordingIsAnErrorBeforeAnythingStarts) {
    // The display variables are removed as well, so getting status 1 and not the no-display status
    // 3 shows that the recording file is tried first.
    Outcome r = pebblox({"--record", (dir / "no-such-dir" / "x.script").string()}, dir,
                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the recording"), std::string::npos) << r.err;
    // A single newline means one message and nothing else, such as library noise, on standard
    // error.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Headless, WindowWithoutADisplaySaysSoOnOneLine) {
    // --headless is left out on purpose: the program has to try for a window and find that it
    // cannot have one.
    Outcome r = pebblox({"--data-dir", (dir / "data").string()}, dir,
                        {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(r.status, 3) << "no window may run where nobody sees it";
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Headless, ClockFromTheCommandLineOrTheEnvironmentDecidesTheMoreButton) {
    // The more button at (50, 100) exists only after 1503043060; the command line wins.
    auto script = write("more.script", "movie-end\nwait 0.5\ntap 50 100\nwait 0.2\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool more;
    };
    // The two clock values sit on either side of the limit: ...060 gives no button, ...061 does.
    // The bare PEBBLOX_CLOCK removes an inherited value, and the last case sets both sources
    // against each other, with the option's ...060 winning.
    for (const Case& c : {Case{{"--clock", "1503043060"}, {"PEBBLOX_CLOCK"}, false},
                          Case{{"--clock", "1503043061"}, {"PEBBLOX_CLOCK"}, true},
                          Case{{}, {"PEBBLOX_CLOCK=1503043061"}, true},
                          Case{{}, {"PEBBLOX_CLOCK=1503043060"}, false},
                          Case{{"--clock", "1503043060"}, {"PEBBLOX_CLOCK=1503043061"}, false}}) {
        std::vector<std::string> args = {
            "--headless",    "--data-dir", (dir / "data").string(),   "--script",
            script.string(), "--trace",    (dir / "t.jsonl").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Names the case by the clock value in force, the option's if given, followed by the
        // environment entry.
        SCOPED_TRACE((c.args.empty() ? c.env[0] : c.args[1]) + " " + c.env[0]);
        Outcome r = pebblox(args, dir, c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        // The cases write to the same trace file, so each run has to start it afresh; otherwise
        // the call from the third case would still be found in the fourth.
        bool called = false;
        for (auto& e : readTrace(dir / "t.jsonl"))
            called |= e["kind"] == "host" && e["method"] == "sendMSG_MoreAPPClick";
        EXPECT_EQ(called, c.more);
    }
}

TEST_F(Headless, SameSeedSameSessionFromOptionOrEnvironment) {
    // The chooser's talking character picks its line at random.
    auto script = write("seed.script",
                        "movie-end\nwait 0.5\ntap 960 420\nwait 12\ntap 100 1200\nwait 1\n"
                        "tap 960 420\nwait 12\n");
    // Returns the whole trace as text, so two runs are equal only if each event and time agrees.
    // Every run has its own data folder, as saved state from an earlier one could change the
    // result.
    auto run = [&](const std::string& name, std::vector<std::string> extra,
                   std::vector<std::string> env) {
        std::vector<std::string> args = {
            "--headless",    "--data-dir", (dir / name).string(),
            "--clock",       "1503043061", "--script",
            script.string(), "--trace",    (dir / (name + ".jsonl")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // A fatal assertion cannot be used in a lambda that returns a value, so a failed run is
        // noted and the comparison goes on.
        EXPECT_EQ(pebblox(args, dir, env).status, 0);
        std::ifstream in(dir / (name + ".jsonl"));
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string a = run("a", {"--seed", "11"}, {"PEBBLOX_SEED"});
    // Without this, traces that were never written would all be empty and compare as equal.
    EXPECT_FALSE(a.empty());
    // The environment's seed is removed here so that only the option can decide.
    EXPECT_EQ(run("b", {"--seed", "11"}, {"PEBBLOX_SEED"}), a);
    EXPECT_EQ(run("c", {}, {"PEBBLOX_SEED=11"}), a);
    // And the seed is used at all: these two pick different lines.
    EXPECT_NE(run("d", {"--seed", "12"}, {"PEBBLOX_SEED"}), a);
}

TEST_F(Headless, HostNoticesAndLifecycleCommandsReachTheGame) {
    auto script = write("life.script",
                        "movie-end\nwait 0.5\nbackground\nwait 1\nforeground\nwait 0.1\n"
                        "host-missing sendMSG_ColoseAPPDialog\nkey back\nwait 0.1\nclose\n"
                        "wait 1\n");
    auto args = common();
    args.insert(args.end(), {"--script", script.string(), "--trace", (dir / "t.jsonl").string()});
    Outcome r = pebblox(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Collects only the entries of interest, each as a short word, so that one comparison checks
    // their order and that none is repeated.
    std::vector<std::string> seen;
    for (auto& e : readTrace(dir / "t.jsonl")) {
        if (e["kind"] == "audio" &&
            (e["op"] == "pauseBackgroundMusic" || e["op"] == "resumeBackgroundMusic"))
            seen.push_back(e["op"]);
        // The script marks this method as missing before it presses back, so the call must still
        // be traced, but with present false.
        if (e["kind"] == "host" && e["method"] == "sendMSG_ColoseAPPDialog")
            seen.push_back(e["present"] ? "dialog" : "dialog missing");
        // The game's own log text has to follow the failed call, showing that the notice reached
        // it.
        if (e["kind"] == "log" && e["text"] == "jni:此方法不存在") seen.push_back("logged");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"pauseBackgroundMusic", "resumeBackgroundMusic",
                                              "dialog missing", "logged"}));
}

TEST_F(Headless, CommandLineErrorsAreOneLineAndStatusTwo) {
    // The first element spells out its type because the element type of the braced list is deduced
    // from it. The cases are a malformed size, an unknown option, a script named x, headless mode
    // with neither script nor demo, and a clock that is not a number.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--size", "12"},
                                         {"--frobnicate"},
                                         {"--script", "x"},
                                         {"--headless"},
                                         {"--clock", "soon"}}) {
        Outcome r = pebblox(bad, dir);
        EXPECT_EQ(r.status, 2) << bad[0];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST_F(Headless, DemoVisitsEveryScreenOnItsOwnDataAndWritesAContactSheet) {
    fs::path xdg = dir / "xdg";
    // No --data-dir is given, so XDG_DATA_HOME points at a folder that does not exist yet. If the
    // demo used the player's data, that folder would appear.
    Outcome r = pebblox({"--headless", "--demo", "--shots", (dir / "demo").string(), "--size",
                         "480x320", "--trace", (dir / "t.jsonl").string()},
                        dir, {"XDG_DATA_HOME=" + xdg.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> scenes, host;
    for (auto& e : readTrace(dir / "t.jsonl")) {
        if (e["kind"] == "scene") scenes.push_back(e["name"]);
        if (e["kind"] == "host") host.push_back(e["method"]);
    }
    // The list is exact, repeats included: the trace names MainScene twice in a row at the end.
    EXPECT_EQ(scenes,
              (std::vector<std::string>{"MainScene", "SecondScene", "LoadingLayer", "MapScene1",
                                        "SecondScene", "MainScene", "MainScene"}));
    // The last call to the host is the closing dialog, so nothing more may be asked of it after
    // that.
    EXPECT_EQ(host.back(), "sendMSG_ColoseAPPDialog");
    EXPECT_FALSE(fs::exists(xdg)) << "the demo leaves the player's data alone";
    int shots = 0;
    for (auto& f : fs::directory_iterator(dir / "demo")) {
        std::ifstream in(f.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        px::ImageResult img = px::decodePng(bytes.data(), bytes.size());
        EXPECT_TRUE(img.ok()) << f.path() << ": " << img.error;
        // The contact sheet must decode like the rest, but it is left out of the count and the
        // width check because it is not a single shot at the requested size.
        if (f.path().filename() != "contact-sheet-1.png") {
            ++shots;
            EXPECT_EQ(img.image.width, 480) << f.path();
        }
    }
    // A lower bound, so the demo may gain screenshots without breaking the test.
    EXPECT_GE(shots, 9);
    EXPECT_TRUE(fs::exists(dir / "demo" / "contact-sheet-1.png"));
}

}  // namespace
