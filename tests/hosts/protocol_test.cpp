// The automation protocol: good and bad request lines through the protocol object, and a few
// sessions of the real program for what only a process shows (standard output holding answers
// and nothing else, the exit status, --start).
#include "hosts/desktop/serve.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "engine/animation/armature_data.h"
#include "engine/audio/audio.h"
#include "engine/director/director.h"
#include "engine/resources/image.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "engine/storage/store.h"
#include "hosts/desktop/headless.h"
#include "hosts/desktop/options.h"
#include "hosts/desktop/session.h"

extern char** environ;

using namespace pebblox;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Without PEBBLOX_BUILD_DIR the tests have to be started from the build folder, because both the
// asset pack and the program are looked up below this path.
fs::path buildDir() {
    const char* b = std::getenv("PEBBLOX_BUILD_DIR");
    return b ? fs::path(b) : fs::current_path();
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives each test its own temporary folder and, once launch() is called, a headless session with a
// protocol object on top. The protocol is built from a reference to the session and a raw pointer
// to the shot taker, so both must outlive it; the fixture owns all three.
struct ProtocolTest : ::testing::Test {
    fs::path dir;
    // Handed to Session twice in launch(), by reference, so it is declared before the session and
    // destroyed after it.
    px::RecordingAudio audio;
    std::unique_ptr<Session> session;
    std::unique_ptr<ShotTaker> shots;
    std::unique_ptr<Protocol> protocol;

    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(buildDir() / "assets")) << "build the asset pack first";
        // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a writable string
        // and not a temporary or a literal.
        std::string t = (fs::temp_directory_path() / "pebblox-protocol-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    // Users go before what they use: the protocol first, then the shot taker and the session. The
    // folder is removed last, when no session is left that works in it.
    void TearDown() override {
        protocol.reset();
        shots.reset();
        session.reset();
        fs::remove_all(dir);
    }
    // Clock, seed and size are fixed so that a run can be repeated with the same result. A test
    // calls this itself, after any preparation of the data folder, because the session starts
    // here. A second call in one test needs protocol and session reset first, or the old protocol
    // would be left referring to a destroyed session.
    void launch(bool withShots = false, std::string trace = {}) {
        Options o;
        o.trace = trace;
        o.serve = true;
        o.headless = true;
        o.assets = (buildDir() / "assets").string();
        o.dataDir = (dir / "data").string();
        o.clock = 1500000000;
        o.seed = 3;
        o.width = 480;
        o.height = 320;
        session = std::make_unique<Session>(o, audio, audio);
        ASSERT_TRUE(session->launch(nullptr)) << session->error();
        // Without shots the pointer passed on below stays null, and the picture requests are then
        // refused with "no --shots folder".
        if (withShots) shots = std::make_unique<ShotTaker>((dir / "shots").string(), 480, 320);
        protocol = std::make_unique<Protocol>(*session, shots.get());
    }
    // Checks what holds for good and bad requests alike: one line, a boolean "ok" and a numeric
    // "t". An answer that isn't JSON makes json::parse throw, which fails the test at once. Use
    // ok() where the request has to succeed.
    json ask(const std::string& line) {
        std::string a = protocol->answer(line);
        EXPECT_EQ(a.find('\n'), std::string::npos) << "an answer is one line";
        json j = json::parse(a);
        EXPECT_TRUE(j["ok"].is_boolean()) << a;
        EXPECT_TRUE(j["t"].is_number()) << a;
        return j;
    }
    json ok(const std::string& line) {
        json j = ask(line);
        EXPECT_EQ(j["ok"], true) << line << " -> " << j.dump();
        return j;
    }
    // The title running, 1.5 s after the movie's end.
    void toTitle() {
        // The order counts: stepping alone never brings up the title, as
        // BeforeTheMovieEndsNoSceneRuns shows, and after movie-end it takes frames for the scene
        // to start.
        ok(R"({"cmd":"movie-end"})");
        ok(R"({"cmd":"step","seconds":1.5})");
    }
};

TEST_F(ProtocolTest, BadLinesAnswerOneSentenceAndTheSessionGoesOn) {
    launch();
    toTitle();
    struct Case {
        std::string line;
        const char* says;  // part of the error sentence
    };
    // The brackets balance, so the text is valid JSON and only its depth can be the reason for the
    // refusal.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Several rows fix which check comes first. A line of kMaxLine + 1 spaces must be called too
    // long, not empty, so length is tested before content. The NUL row passes an explicit length
    // of 16, 15 characters of request plus the zero byte, since a plain literal would end at the
    // zero. For tags [-1,12345] the first tag is found and the second isn't, so the sentence names
    // the path walked so far.
    const Case cases[] = {
        {"not json", "not JSON"},
        {"", "empty"},
        {"   \t", "empty"},
        {R"({"cmd":"scene")", "not JSON"},
        {std::string("{\"cmd\":\"scene\"}\0", 16), "NUL byte"},
        {"{\"cmd\":\"\xff\xfe\"}", "not JSON"},
        {"[1,2]", "must be a JSON object"},
        {"42", "must be a JSON object"},
        {"{}", "no \"cmd\""},
        {R"({"cmd":5})", "\"cmd\" must be a string"},
        {R"({"cmd":"jump"})", "no request \"jump\""},
        {R"({"cmd":"step"})", "no \"seconds\""},
        {R"({"cmd":"step","seconds":"1"})", "\"seconds\" must be a number"},
        {R"({"cmd":"step","seconds":0})", "more than 0"},
        {R"({"cmd":"step","seconds":-2})", "more than 0"},
        {R"({"cmd":"step","seconds":3600.5})", "at most 3600"},
        {R"({"cmd":"tap","x":1})", "no \"y\""},
        {R"({"cmd":"tap","x":100001,"y":0})", "at most 100000"},
        {R"({"cmd":"move","x":null,"y":0})", "\"x\" must be a number"},
        {R"({"cmd":"drag","x1":0,"y1":0,"x2":1,"y2":1,"seconds":-1})", "at least 0"},
        {R"({"cmd":"drag","x1":0,"y1":0,"x2":1,"seconds":1})", "no \"y2\""},
        {R"({"cmd":"key"})", "no \"key\""},
        {R"({"cmd":"key","key":"home"})", "only key is \"back\""},
        {R"({"cmd":"host-missing","method":""})", "non-empty string"},
        {R"({"cmd":"host-missing","method":7})", "non-empty string"},
        {R"({"cmd":"find"})", "no \"tags\""},
        {R"({"cmd":"find","tags":"1"})", "list of whole numbers"},
        {R"({"cmd":"find","tags":[1.5]})", "whole number"},
        {R"({"cmd":"find","tags":[4294967296]})", "out of range"},
        {R"({"cmd":"find","tags":[-1,12345]})", "No child with tag 12345 under tags [-1]"},
        {R"({"cmd":"find","tags":[4242]})", "No child with tag 4242 under the running scene"},
        {R"({"cmd":"tap-node","tags":[4242]})", "No child with tag 4242"},
        {R"({"cmd":"find-frame","frame":3})", "non-empty string"},
        {R"({"cmd":"shot","name":"../escape"})", "shot name"},
        {R"({"cmd":"shot","name":"title"})", "no --shots folder"},
        {R"({"cmd":"contact-sheet"})", "no --shots folder"},
        {R"({"cmd":"events"})", "no \"since\""},
        {R"({"cmd":"events","since":"0"})", "\"since\" must be a number"},
        {R"({"cmd":"open"})", "no \"scene\""},
        {R"({"cmd":"open","scene":"Nowhere"})", "no scene named \"Nowhere\""},
        {R"({"cmd":"open","scene":"ShadowScene"})", "needs a theme from 0 to 18"},
        {R"({"cmd":"open","scene":"ShadowScene","arg":19})", "themes 0 to 18, not 19"},
        {R"({"cmd":"open","scene":"ShadowScene","arg":"1"})", "whole number"},
        {R"({"cmd":"open","scene":"JigsawScene","arg":0})", "themes 1 to 4, not 0"},
        {R"({"cmd":"open","scene":"MainScene","arg":1})", "takes no argument"},
        {R"({"cmd":"step","seconds":1,"x":)" + deep + "}", "nests deeper"},
        {std::string(Protocol::kMaxLine + 1, ' '), "longer than"},
    };
    // Read once before the loop: every refusal below must report this same time, so a request that
    // ran even one frame before failing would show up.
    double t = ask(R"({"cmd":"scene"})")["t"];
    for (const Case& c : cases) {
        json a = ask(c.line);
        // The line is cut to 80 characters in messages because one row is longer than kMaxLine.
        EXPECT_EQ(a["ok"], false) << c.line.substr(0, 80);
        std::string error = a.value("error", "");
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line.substr(0, 80) << " -> " << error;
        EXPECT_TRUE(error.ends_with(".")) << error;
        EXPECT_EQ(a.size(), 3u) << "ok, error and t only: " << a.dump();
        EXPECT_EQ(a["t"], t) << "a refused request runs no frame: " << c.line.substr(0, 80);
    }
    EXPECT_FALSE(protocol->finished());
    // A good request after all the bad ones shows that the title still runs and that no refused
    // "open" replaced it.
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["scene"], "MainScene");
}

// Seeded damaged copies of good requests: every one gets one JSON answer and the session
// goes on. Requests that would end the session or run long are left out.
TEST_F(ProtocolTest, DamagedRequestsAreAnsweredAndTheSessionGoesOn) {
    launch();
    toTitle();
    const std::string good[] = {
        R"({"cmd":"tap","x":960,"y":420})",
        R"({"cmd":"find","tags":[-1,103]})",
        R"({"cmd":"find-frame","frame":"res/mainScene/image/English.png"})",
        R"({"cmd":"tap-node","tags":[-1,102]})",
        R"({"cmd":"events","since":0.5})",
        R"({"cmd":"key","key":"back"})",
        R"({"cmd":"host-missing","method":"umCountEvent"})",
        R"({"cmd":"scene"})",
    };
    // Mixes JSON punctuation, digits, letters, a backslash, a control byte and FF, which is never
    // valid in UTF-8, so that edits hit the parser's structure, its numbers, its strings and its
    // decoding.
    const std::string alphabet = "{}[]\":,.-+eE0123456789 abcdxyz\\\x01\xff";
    // The standard fixes the output of mt19937 for a given seed, while distributions may differ
    // between libraries. Taking the remainder therefore gives the same lines everywhere, and a
    // failure can be repeated.
    std::mt19937 rng(20260101);
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    int answered = 0;
    for (int i = 0; i < 1500; ++i) {
        std::string line = good[pick(std::size(good))];
        // One to four edits per line. The loop stops once the line is empty, because pick(0) would
        // divide by zero.
        for (int m = 0, edits = 1 + int(pick(4)); m < edits && !line.empty(); ++m) {
            size_t at = pick(line.size());
            switch (pick(4)) {
                case 0:
                    line[at] = alphabet[pick(alphabet.size())];
                    break;
                case 1:
                    line.insert(at, 1, alphabet[pick(alphabet.size())]);
                    break;
                case 2:
                    line.erase(at, 1);
                    break;
                default:
                    // Cuts the line off at the chosen place. With at == 0 nothing is left, which
                    // ends the edits and sends an empty line.
                    line.resize(at);
                    break;
            }
        }
        // With exceptions turned off, broken text yields a discarded value that is no object, so
        // such lines skip the filter and are sent. The filter looks at the parsed command, not at
        // the text, and so sees what an edit really left.
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.contains("cmd") && parsed["cmd"].is_string()) {
            std::string cmd = parsed["cmd"];
            if (cmd == "step" || cmd == "drag" || cmd == "close" || cmd == "quit" || cmd == "open")
                continue;
        }
        json a = ask(line);
        // Ties the two fields together in both directions: a refusal must carry "error" and a
        // success must not.
        EXPECT_EQ(a["ok"] == false, a.contains("error")) << line;
        ++answered;
        ASSERT_FALSE(protocol->finished()) << line;
    }
    // Keeps the test from passing on too little: if the filter dropped 500 or more of the 1500
    // lines, this would fail.
    EXPECT_GT(answered, 1000);
    EXPECT_EQ(ok(R"({"cmd":"find","tags":[]})")["node"]["class"], "Scene");
}

TEST_F(ProtocolTest, BeforeTheMovieEndsNoSceneRuns) {
    launch();
    // With no scene running, questions about the whole state succeed with an empty value (an empty
    // name, a null tree, no nodes). "find" is different: even an empty tag list has to start from
    // a running scene, so it is refused.
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["scene"], "");
    EXPECT_TRUE(ok(R"({"cmd":"tree"})")["tree"].is_null());
    EXPECT_TRUE(ok(R"({"cmd":"find-frame","frame":"x.png"})")["nodes"].empty());
    json find = ask(R"({"cmd":"find","tags":[]})");
    EXPECT_EQ(find["ok"], false);
    EXPECT_NE(find["error"].get<std::string>().find("No scene is running"), std::string::npos);
    ok(R"({"cmd":"step","seconds":2})");
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["scene"], "") << "the title waits for the movie";
    toTitle();
    EXPECT_EQ(ok(R"({"cmd":"scene"})")["scene"], "MainScene");
}

// "counts" gives what the picture, frame and armature caches hold, scene by scene.
TEST_F(ProtocolTest, CountsAreWhatTheCachesHold) {
    launch();
    toTitle();
    // Holds one triple of counts per scene. Three distinct entries at the end show that the caches
    // really changed, so an answer frozen at the title's numbers could not pass.
    std::set<std::vector<size_t>> seen;
    // The empty string stands for the title as it already runs, so nothing is opened in that
    // round.
    for (const char* open : {"", R"({"cmd":"open","scene":"ShadowScene","arg":1})",
                             R"({"cmd":"open","scene":"MapScene1"})"}) {
        if (*open) ok(open);
        json c = ok(R"({"cmd":"counts"})");
        // The session lives in this process, so the caches can be read directly. This happens
        // right after the answer, with no frame in between that could load or drop anything.
        const std::vector<size_t> held = {px::services().textures().textureCount(),
                                          px::services().frames().frameCount(),
                                          px::services().armatures().armatureCount()};
        EXPECT_EQ(c["textures"], held[0]) << open;
        EXPECT_EQ(c["frames"], held[1]) << open;
        EXPECT_EQ(c["armatures"], held[2]) << open;
        seen.insert(held);
    }
    EXPECT_EQ(seen.size(), 3u) << "each scene holds something else";
}

// The requests named like script commands do what those commands do; each leaves its mark in
// the trace.
TEST_F(ProtocolTest, ScriptRequestsActOnTheGame) {
    launch();
    toTitle();
    struct Case {
        std::vector<std::string> lines;
        const char* kind;  // the event that shows it happened
        const char* what;  // its op, method or text
    };
    // Lines of a case are sent in order, which matters for host-missing: the method has to be
    // marked missing before the back key calls it. An empty kind, as for share-complete, means
    // that only acceptance is checked and no event is looked for.
    const Case cases[] = {
        {{R"({"cmd":"background"})"}, "audio", "pauseBackgroundMusic"},
        {{R"({"cmd":"foreground"})"}, "audio", "resumeBackgroundMusic"},
        {{R"({"cmd":"press","x":100,"y":1180})", R"({"cmd":"move","x":101,"y":1181})",
          R"({"cmd":"release","x":101,"y":1181})"},
         "audio",
         "playEffect"},
        {{R"({"cmd":"drag","x1":100,"y1":1180,"x2":102,"y2":1180,"seconds":0.1})"},
         "audio",
         "playEffect"},
        {{R"({"cmd":"host-missing","method":"sendMSG_ColoseAPPDialog"})",
          R"({"cmd":"key","key":"back"})"},
         "log",
         "jni:此方法不存在"},
        {{R"({"cmd":"share-complete"})"}, "", ""},
    };
    for (const Case& c : cases) {
        // Moves the time past the events of the case before, so that asking for events since this
        // moment can't find an old one. The second step gives the game frames in which to react.
        double since = ok(R"({"cmd":"step","seconds":0.1})")["t"];
        for (const std::string& line : c.lines) ok(line);
        ok(R"({"cmd":"step","seconds":0.1})");
        json events = ok(json{{"cmd", "events"}, {"since", since}}.dump())["events"];
        bool seen = !*c.kind;
        // Events of different kinds carry different fields. value() gives "" for an absent one,
        // where operator[] on a const object requires the key to exist.
        for (const json& e : events)
            seen |= e["kind"] == c.kind &&
                    (e.value("op", "") == c.what || e.value("method", "") == c.what ||
                     e.value("text", "") == c.what);
        EXPECT_TRUE(seen) << c.lines[0] << " left no " << c.kind << " " << c.what;
        EXPECT_EQ(ok(R"({"cmd":"scene"})")["scene"], "MainScene") << c.lines[0];
    }
}

TEST_F(ProtocolTest, StepAdvancesTheGameTimeByWholeFrames) {
    launch();
    struct Case {
        double seconds, advance;
    };
    // Time moves in frames of 1/60 s and a part of a frame counts as a whole one: 0.02 s is 1.2
    // frames, so two are run, and 0.001 s still runs one. The tolerance of 2e-4 is far below a
    // frame, so one frame too many or too few is caught.
    for (Case c : {Case{1, 1}, Case{0.5, 0.5}, Case{0.001, 1.0 / 60}, Case{0.02, 2.0 / 60}}) {
        double before = ok(R"({"cmd":"scene"})")["t"];
        double after = ok(R"({"cmd":"step","seconds":)" + std::to_string(c.seconds) + "}")["t"];
        EXPECT_NEAR(after - before, c.advance, 2e-4) << c.seconds;
    }
}

// Every node, however deep, carries every field with its type; "shown" follows the
// ancestors; the anchor point lies inside the box.
TEST_F(ProtocolTest, TreeGivesEveryFieldOfEveryNode) {
    launch();
    toTitle();
    json tree = ok(R"({"cmd":"tree"})")["tree"];
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree["class"], "Scene");
    ASSERT_FALSE(tree["children"].empty());
    EXPECT_EQ(tree["children"][0]["class"], "MainScene");
    size_t nodes = 0, withFrame = 0;
    // A std::function, because the lambda has to call itself by name. It carries down whether the
    // parent is shown. The ASSERTs inside leave only the current call, so the parent goes on with
    // its other children.
    std::function<void(const json&, bool)> check = [&](const json& n, bool parentShown) {
        ++nodes;
        for (const char* k : {"tag", "z", "opacity", "actions"})
            EXPECT_TRUE(n[k].is_number_integer()) << k << " in " << n.dump();
        for (const char* k : {"x", "y", "rotation"}) EXPECT_TRUE(n[k].is_number()) << k;
        for (const char* k : {"visible", "shown"}) EXPECT_TRUE(n[k].is_boolean()) << k;
        EXPECT_TRUE(n["class"].is_string() && !n["class"].get<std::string>().empty());
        EXPECT_EQ(n["class"].get<std::string>().find("::"), std::string::npos) << n["class"];
        EXPECT_TRUE(n["frame"].is_null() || n["frame"].is_string());
        EXPECT_TRUE(n["text"].is_null() || n["text"].is_string());
        EXPECT_EQ(n["world"].size(), 2u);
        EXPECT_EQ(n["scale"].size(), 2u);
        ASSERT_EQ(n["box"].size(), 4u);
        EXPECT_GE(n["opacity"].get<int>(), 0);
        EXPECT_LE(n["opacity"].get<int>(), 255);
        // A visible node below a hidden one must report shown as false: parentShown is false
        // there, whatever the node's own flag says.
        EXPECT_EQ(n["shown"], parentShown && n["visible"].get<bool>());
        withFrame += n["frame"].is_string();
        double bx = n["box"][0], by = n["box"][1], bw = n["box"][2], bh = n["box"][3];
        double wx = n["world"][0], wy = n["world"][1];
        EXPECT_GE(bw, 0);
        EXPECT_GE(bh, 0);
        // The box is left, bottom, width and height in the same space as "world". The slack of
        // 0.01 allows for rounding when an anchor lies right on an edge.
        EXPECT_TRUE(wx >= bx - 0.01 && wx <= bx + bw + 0.01 && wy >= by - 0.01 &&
                    wy <= by + bh + 0.01)
            << "anchor outside the box: " << n.dump().substr(0, 300);
        ASSERT_TRUE(n["children"].is_array());
        for (const json& c : n["children"]) check(c, n["shown"]);
    };
    // The scene has no parent that could hide it, so the walk starts with true.
    check(tree, true);
    // These two counts show that the walk met real nodes and pictures; otherwise the checks on
    // each node could pass on a nearly bare tree.
    EXPECT_GT(nodes, 3u);
    EXPECT_GT(withFrame, 0u) << "the title shows pictures";
    // "find" gives the same node without its children.
    json root = ok(R"({"cmd":"find","tags":[]})")["node"];
    // Comparing whole objects also catches a field that only one of the two answers has. No step
    // lies between the requests, so no value has had time to change.
    json bare = tree;
    bare.erase("children");
    EXPECT_EQ(root, bare);
    EXPECT_FALSE(root.contains("children"));
}

TEST_F(ProtocolTest, FindFrameListsTheShownNodesWithThatPictureInDrawOrder) {
    launch();
    toTitle();
    json tree = ok(R"({"cmd":"tree"})")["tree"];
    // The expected answer for every picture the tree shows, read off the tree itself.
    std::map<std::string, std::vector<json>> byFrame;
    // Visits a node before its children and the children in the order given, which is the order
    // find-frame must keep. A hidden node is left out, but its children are still visited and
    // judged by their own "shown".
    std::function<void(const json&)> walk = [&](const json& n) {
        if (n["shown"] && n["frame"].is_string()) {
            json bare = n;
            bare.erase("children");
            byFrame[n["frame"]].push_back(bare);
        }
        for (const json& c : n["children"]) walk(c);
    };
    walk(tree);
    ASSERT_FALSE(byFrame.empty());
    for (const auto& [frame, nodes] : byFrame) {
        json a = ok(json{{"cmd", "find-frame"}, {"frame", frame}}.dump());
        // Arrays compare element by element, so a right set of nodes in the wrong order fails too.
        EXPECT_EQ(a["nodes"], json(nodes)) << frame;
    }
    EXPECT_TRUE(ok(R"({"cmd":"find-frame","frame":"res/no/such.png"})")["nodes"].empty());
}

TEST_F(ProtocolTest, TapNodeTapsTheCentreOfTheNodesBox) {
    launch();
    toTitle();
    // The title's language button (tag 103) shows the other language once tapped.
    json before = ok(R"({"cmd":"find","tags":[-1,103]})")["node"];
    ASSERT_EQ(before["frame"], "res/mainScene/image/English.png");
    // Taken before the tap, so that the events asked for at the end include the sound even if it
    // is logged at this very time.
    double since = ok(R"({"cmd":"scene"})")["t"];
    json tapped = ok(R"({"cmd":"tap-node","tags":[-1,103]})")["node"];
    EXPECT_EQ(tapped, before) << "the answer describes the node as it was tapped";
    // The tap only shows in the tree after some frames, so the picture is looked up again after
    // half a second.
    ok(R"({"cmd":"step","seconds":0.5})");
    EXPECT_EQ(ok(R"({"cmd":"find","tags":[-1,103]})")["node"]["frame"],
              "res/mainScene/image/Chinese.png");
    bool sound = false;
    json events = ok(json{{"cmd", "events"}, {"since", since}}.dump())["events"];
    for (const json& e : events) sound |= e["kind"] == "audio" && e["op"] == "playEffect";
    EXPECT_TRUE(sound) << "the tap played its sound";
}

TEST_F(ProtocolTest, EventsSinceATimeAreThoseAtOrAfterItOldestFirst) {
    launch();
    toTitle();
    json all = ok(R"({"cmd":"events","since":0})")["events"];
    ASSERT_FALSE(all.empty());
    bool movieAsked = false, titleRan = false;
    double last = 0;
    for (const json& e : all) {
        // Equal times are allowed, as several events can fall in one frame; going backwards isn't.
        EXPECT_GE(e["t"].get<double>(), last) << "oldest first";
        last = e["t"];
        movieAsked |= e["kind"] == "host" && e["method"] == "sendMSG_PlayVedio" && e["t"] == 0;
        titleRan |= e["kind"] == "scene" && e["name"] == "MainScene";
    }
    EXPECT_TRUE(movieAsked);
    EXPECT_TRUE(titleRan);
    double now = ok(R"({"cmd":"step","seconds":1})")["t"];
    // Asked for again because the step may have added events. From here on no frame runs, so this
    // list and the answers in the loop describe the same events.
    all = ok(R"({"cmd":"events","since":0})")["events"];
    // Using now tests the edge, where an event at exactly that time still counts, and now + 10
    // lies past the last event and must give an empty list.
    for (double since : {0.5, 1.5, now, now + 10}) {
        // Has to be an array from the start: a default json is null and would not equal the []
        // expected when no event matches.
        json expected = json::array();
        for (const json& e : all)
            if (e["t"].get<double>() >= since) expected.push_back(e);
        json some = ok(json{{"cmd", "events"}, {"since", since}}.dump())["events"];
        EXPECT_EQ(some, expected) << since;
    }
}

TEST_F(ProtocolTest, EventsAreTheObjectsTheTraceFileHolds) {
    launch(false, (dir / "trace.jsonl").string());
    toTitle();
    ok(R"({"cmd":"tap","x":100,"y":1180})");
    ok(R"({"cmd":"step","seconds":0.5})");
    json events = ok(R"({"cmd":"events","since":0})")["events"];
    json file = json::array();
    // The file is read while the session is still open, so each event must have reached the disk
    // by the time its request is answered, not just when the program ends.
    std::istringstream lines(slurp(dir / "trace.jsonl"));
    for (std::string l; std::getline(lines, l);) file.push_back(json::parse(l));
    // Two empty lists would be equal as well, so a minimum is required before the comparison.
    EXPECT_GT(events.size(), 5u);
    EXPECT_EQ(events, file);
}

TEST_F(ProtocolTest, StoreAnswersEveryPersistedEntry) {
    {
        // Filled before launch(), in the folder and under the file name the session will use. The
        // inner scope closes this store first, so the two never have the database open together.
        fs::create_directories(dir / "data");
        px::Store s(dir / "data" / "store.sqlite");
        ASSERT_TRUE(s.setBool("card_7", true));
        ASSERT_TRUE(s.setBool("isShare", false));
        ASSERT_TRUE(s.setString("note", "铅笔"));
    }
    launch();
    // JSON objects compare without regard to key order, so the order in which entries come out of
    // the store doesn't matter. The types do: true must not come back as 1.
    EXPECT_EQ(ok(R"({"cmd":"store"})")["store"],
              json::parse(R"({"card_7":true,"isShare":false,"note":"铅笔"})"));
}

TEST_F(ProtocolTest, OpenReplacesTheRunningSceneWithTheNamedOne) {
    launch();
    toTitle();
    struct Case {
        const char* scene;
        int arg;  // -1: none
    };
    // Each scene is opened on top of the one before, so the row also tests leaving every scene but
    // the last. Scenes with themes appear with their lowest and highest number, 0 and 18 or 1 and
    // 4.
    for (Case c : {Case{"SecondScene", -1}, Case{"MapScene1", -1}, Case{"MapScene2", -1},
                   Case{"MapScene3", -1}, Case{"PopcornScene", -1}, Case{"ShadowScene", 0},
                   Case{"ShadowScene", 18}, Case{"ChooseScene", -1}, Case{"JigsawScene", 1},
                   Case{"JigsawScene", 4}, Case{"MainScene", -1}}) {
        json req = {{"cmd", "open"}, {"scene", c.scene}};
        if (c.arg >= 0) req["arg"] = c.arg;
        json a = ok(req.dump());
        // The answer must name the new scene at once. The checks after half a second then show
        // that it is still there once frames have run, and that the tree agrees.
        EXPECT_EQ(a["scene"], c.scene) << req.dump();
        ok(R"({"cmd":"step","seconds":0.5})");
        EXPECT_EQ(ok(R"({"cmd":"scene"})")["scene"], c.scene);
        EXPECT_EQ(ok(R"({"cmd":"tree"})")["tree"]["children"][0]["class"], c.scene);
    }
}

TEST_F(ProtocolTest, ShotWritesThePictureAndTheContactSheetPagesOfTheShots) {
    launch(true);
    toTitle();
    json a = ok(R"({"cmd":"shot","name":"title"})");
    fs::path file = a["path"].get<std::string>();
    // The answer gives an absolute path, so a client with another working folder can open the
    // file.
    EXPECT_EQ(file, fs::absolute(dir / "shots" / "title.png"));
    std::string bytes = slurp(file);
    px::ImageResult img =
        px::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(img.ok()) << img.error;
    // The picture has the size given to the ShotTaker in launch().
    EXPECT_EQ(img.image.width, 480);
    EXPECT_EQ(img.image.height, 320);
    json sheet = ok(R"({"cmd":"contact-sheet"})");
    // Without "names" the sheet covers the shots taken so far; here that is one, which makes one
    // page.
    ASSERT_EQ(sheet["paths"].size(), 1u);
    EXPECT_TRUE(fs::is_regular_file(sheet["paths"][0].get<std::string>()));
    // Shots named from the folder: thirteen make two pages.
    json names = json::array();
    // The same name may be listed repeatedly, which spares taking thirteen shots.
    for (int i = 0; i < 13; ++i) names.push_back("title");
    EXPECT_EQ(ok(json{{"cmd", "contact-sheet"}, {"names", names}}.dump())["paths"].size(), 2u);
    struct Bad {
        const char* names;
        const char* says;
    };
    // A name must be plain, so "../title" can't lead out of the folder, and a bare string isn't
    // accepted in place of a list of one.
    for (Bad b : {Bad{R"(["nowhere"])", "no shot \"nowhere\""}, Bad{R"(["../title"])", "plain"},
                  Bad{"[]", "non-empty list"}, Bad{R"("title")", "non-empty list"}}) {
        json a = ask(std::string(R"({"cmd":"contact-sheet","names":)") + b.names + "}");
        EXPECT_EQ(a["ok"], false) << b.names;
        EXPECT_NE(a.value("error", "").find(b.says), std::string::npos) << a.dump();
    }
}

TEST_F(ProtocolTest, QuitAndCloseEndTheSession) {
    for (const char* last : {R"({"cmd":"quit"})", R"({"cmd":"close"})"}) {
        launch();
        toTitle();
        EXPECT_FALSE(protocol->finished());
        ok(last);
        EXPECT_TRUE(protocol->finished()) << last;
        // The next round launches again in the same fixture. The old protocol has to go before the
        // session it refers to is replaced.
        protocol.reset();
        session.reset();
    }
}

// --- the real program ----------------------------------------------------------------------

struct Outcome {
    // Stays -1 if the program could not be started. Otherwise it holds the exit status, or 128
    // plus the signal number if a signal ended it, as shells report it.
    int status = -1;
    std::vector<std::string> out;  // stdout lines
    std::string err;
};

// Runs build/bin/pebblox with `args`, `input` on its standard input.
Outcome pebblox(const std::vector<std::string>& args, const std::string& input,
                const fs::path& dir) {
    // The argument strings live in this vector and argv only points into them, so it must not
    // change once argv is filled. The first entry is the program's own path and argv ends with a
    // null pointer.
    std::vector<std::string> all = {(buildDir() / "bin" / "pebblox").string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // With files in place of pipes the child can write any amount without someone reading along,
    // so neither side can block the other.
    fs::path in = dir / "in.txt", out = dir / "out.txt", err = dir / "err.txt";
    // The temporary stream is closed at the end of this statement, which puts the whole input on
    // disk before the child opens it.
    std::ofstream(in, std::ios::binary) << input;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    // O_TRUNC lets one test run the program several times in the same folder without finding lines
    // of the run before.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    Outcome r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        // The outputs are read only after the child has ended, so they are complete. The input
        // must therefore bring the program to an end, by a request or simply by running out.
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    std::istringstream lines(slurp(out));
    for (std::string l; std::getline(lines, l);) r.out.push_back(l);
    r.err = slurp(err);
    return r;
}

// Uses the temporary folder of ProtocolTest but never calls launch(): the session lives in the
// child process, and only its output and status can be checked.
struct ServeProcess : ProtocolTest {
    std::vector<std::string> args(std::vector<std::string> more = {}) {
        std::vector<std::string> a = {
            "--headless", "--serve", "--data-dir", (dir / "data").string(), "--size", "480x320"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
};

TEST_F(ServeProcess, StandardOutputHoldsOneAnswerPerLineInOrderAndNothingElse) {
    struct Line {
        std::string text;
        bool ok;
    };
    // Trouble in one line must not spill into its neighbours. The overlong line has to be skipped
    // up to its newline, or its tail would be answered as another request. The row of 31 bytes is
    // two requests of 15 with a zero byte between them and gets one refusal, not two answers. A
    // carriage return at the end is accepted, and C3 28 is a lead byte without its continuation.
    const Line lines[] = {
        {R"({"cmd":"scene"})", true},
        {"garbage", false},
        {R"({"cmd":"movie-end"})", true},
        {"", false},
        {R"({"cmd":"step","seconds":1})"
         "\r",
         true},
        {std::string(Protocol::kMaxLine + 100, 'x'), false},
        {"{\"cmd\":\"\xc3\x28\"}", false},
        {std::string("{\"cmd\":\"scene\"}\0{\"cmd\":\"scene\"}", 31), false},
        {R"({"cmd":"host-missing","method":"sendMSG_ColoseAPPDialog"})", true},
        {R"({"cmd":"key","key":"back"})", true},
        {R"({"cmd":"scene"})", true},
    };
    std::string input;
    for (const Line& l : lines) input += l.text + "\n";
    Outcome r = pebblox(args(), input, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // Must be fatal, because the loop uses the same index for both lists and the check after it
    // reads the last answer.
    ASSERT_EQ(r.out.size(), std::size(lines)) << "one answer per line, nothing else";
    for (size_t i = 0; i < r.out.size(); ++i) {
        json a = json::parse(r.out[i], nullptr, false);
        ASSERT_TRUE(a.is_object()) << r.out[i];
        EXPECT_EQ(a["ok"], lines[i].ok) << i << ": " << r.out[i].substr(0, 200);
    }
    EXPECT_EQ(json::parse(r.out.back())["scene"], "MainScene");
    // The log lines went to standard error, the missing host method's among them.
    EXPECT_NE(r.err.find("playEnd======="), std::string::npos);
    EXPECT_NE(r.err.find("jni:此方法不存在"), std::string::npos);
}

TEST_F(ServeProcess, QuitEndsTheSessionWithStatusZeroAndLaterLinesGoUnanswered) {
    // The quit request is itself answered, so three lines give two answers; likewise close gives
    // one for two lines. Input that simply ends, even at once, also counts as a normal end with
    // status 0.
    Outcome r =
        pebblox(args(), "{\"cmd\":\"scene\"}\n{\"cmd\":\"quit\"}\n{\"cmd\":\"scene\"}\n", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 2u);
    Outcome closed = pebblox(args(), "{\"cmd\":\"close\"}\n{\"cmd\":\"scene\"}\n", dir);
    EXPECT_EQ(closed.status, 0) << closed.err;
    EXPECT_EQ(closed.out.size(), 1u);
    Outcome empty = pebblox(args(), "", dir);
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_TRUE(empty.out.empty());
}

TEST_F(ServeProcess, StartRunsTheSceneInPlaceOfTheTitleAfterTheMovie) {
    Outcome r =
        pebblox(args({"--start", "ShadowScene", "3"}),
                "{\"cmd\":\"scene\"}\n{\"cmd\":\"movie-end\"}\n{\"cmd\":\"step\",\"seconds\":"
                "1}\n{\"cmd\":\"scene\"}\n{\"cmd\":\"events\",\"since\":0}\n",
                dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 5u);
    // Answers are picked by the position of their request: 0 is the first scene request, 3 the one
    // after the step, and 4 the events.
    EXPECT_EQ(json::parse(r.out[0])["scene"], "") << "nothing before the movie ends";
    EXPECT_EQ(json::parse(r.out[3])["scene"], "ShadowScene");
    std::vector<std::string> scenes;
    json events = json::parse(r.out[4])["events"];
    for (const json& e : events)
        if (e["kind"] == "scene") scenes.push_back(e["name"]);
    // A look at the final scene alone would miss a title that ran briefly, so the whole list of
    // scene events is compared.
    EXPECT_EQ(scenes, std::vector<std::string>{"ShadowScene"}) << "the title never ran";
}

TEST(StartOption, ParsesTheScenesOfOpenAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // part of the error; "" for none
        const char* scene;
        int arg;  // -1: none
    };
    // The theme is taken from the word right after the scene, if the scene has themes. In
    // "ShadowScene --fullscreen" that word is an option and must not be swallowed, so the theme
    // counts as absent, while in "JigsawScene 4 --size 800x600" parsing goes on after the 4. The
    // number 99999999999 doesn't fit in 32 bits and must be refused, not wrapped round to some
    // valid theme.
    const Case cases[] = {
        {{"--start", "MapScene2"}, "", "MapScene2", -1},
        {{"--start", "JigsawScene", "4", "--size", "800x600"}, "", "JigsawScene", 4},
        {{"--start", "ShadowScene", "0"}, "", "ShadowScene", 0},
        {{"--headless", "--serve", "--start", "ChooseScene"}, "", "ChooseScene", -1},
        {{"--start"}, "--start needs a scene", "", -1},
        {{"--start", "Nowhere"}, "no scene named \"Nowhere\"", "", -1},
        {{"--start", "ShadowScene"}, "needs a theme from 0 to 18", "", -1},
        {{"--start", "ShadowScene", "--fullscreen"}, "needs a theme", "", -1},
        {{"--start", "ShadowScene", "19"}, "themes 0 to 18, not 19", "", -1},
        {{"--start", "JigsawScene", "99999999999"}, "no theme 99999999999", "", -1},
        {{"--start", "MainScene", "2"}, "takes no argument", "", -1},
        {{"--serve"}, "--serve runs headlessly", "", -1},
        {{"--headless", "--serve", "--demo"}, "one of --script, --demo and --serve", "", -1},
    };
    for (const Case& c : cases) {
        // Parsing begins after the program name, so a first entry is supplied as in a real argv.
        std::vector<const char*> argv = {"pebblox"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ParsedOptions p = parseOptions(int(argv.size()), argv.data());
        std::string what = c.args.empty() ? "" : c.args.back();
        if (*c.error) {
            EXPECT_NE(p.error.find(c.error), std::string::npos) << what << ": " << p.error;
            // A refused command line is judged by its message alone; its options are not looked
            // at.
            continue;
        }
        ASSERT_EQ(p.error, "") << what;
        // Fatal, since the two checks below dereference start.
        ASSERT_TRUE(p.options.start.has_value()) << what;
        EXPECT_EQ(p.options.start->name, c.scene);
        EXPECT_EQ(p.options.start->arg.value_or(-1), c.arg);
    }
    std::string usage = usageText();
    EXPECT_NE(usage.find("--start SCENE [ARG]"), std::string::npos);
    EXPECT_NE(usage.find("--serve"), std::string::npos);
}

}  // namespace
