// The desktop program's own pieces: the kiosk's grown-ups' question, the settings file that
// remembers M, and where the program looks for its pack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/resources/file_system.h"
#include "hosts/desktop/grownup_gate.h"
#include "hosts/desktop/install_layout.h"
#include "hosts/desktop/sound_switch.h"

using namespace pebblox;
namespace fs = std::filesystem;

namespace {

// Drives three small parts of the desktop host directly, without starting the program: a
// multiplication question answered by key or tap, a mute setting kept in a file, and a search for
// a data folder beside the program's bin folder. The question tests share a fixture whose counter
// rises when the gate runs its callback, so a pass is seen as a count. The file tests work in a
// temporary folder that is removed with its contents when it goes out of scope, so nothing is left
// for the next test.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's in place, so it needs a string that can be
        // changed, not a literal.
        std::string t = (fs::temp_directory_path() / "pebblox-app-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

struct GateTest : ::testing::Test {
    void SetUp() override {
        const char* b = std::getenv("PEBBLOX_BUILD_DIR");
        px::FileSystem::setAssetRoot(((b ? fs::path(b) : fs::current_path()) / "assets").string());
    }
    // Members are built before SetUp runs, so the gate exists before this test's asset root is
    // set.
    GrownUpGate gate{1920, 7};
    int passes = 0;
    void ask() {
        gate.ask([this] { ++passes; });
    }
    void type(const std::string& digits) {
        // Relies on the digit keys having the values 0 to 9: '7' - '0' gives key 7. Only digits
        // may be passed, and even the smallest product less one (2 * 2 - 1 = 3) needs no minus
        // sign.
        for (char c : digits) gate.press(GrownUpGate::Key(c - '0'));
    }
};

TEST_F(GateTest, OnlyTheRightProductLetsTheGrownUpLeave) {
    struct Case {
        const char* what;
        int offset;  // typed: the product plus this
        bool passes;
    };
    // With factors 6 and 7 the cases type 42, 43, 41 and 52. The last keeps the final digit right,
    // so comparing only that digit would not be enough.
    for (Case c : {Case{"right", 0, true}, Case{"one more", 1, false}, Case{"one less", -1, false},
                   Case{"ten more", 10, false}}) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the count starts again for each. They also need the case
        // before to have closed the gate, or ask() would keep the old question.
        passes = 0;
        ask();
        ASSERT_TRUE(gate.open());
        type(std::to_string(gate.left() * gate.right() + c.offset));
        gate.press(GrownUpGate::Ok);
        EXPECT_EQ(passes, c.passes ? 1 : 0);
        EXPECT_FALSE(gate.open()) << "right or wrong, the question closes";
    }
}

TEST_F(GateTest, BackAnEmptyOkAndErasingKeepTheChildIn) {
    ask();
    int product = gate.left() * gate.right();
    gate.press(GrownUpGate::Ok);
    EXPECT_TRUE(gate.open()) << "OK with nothing typed is a slip";
    type("9");
    gate.press(GrownUpGate::Erase);
    EXPECT_EQ(gate.entered(), "");
    type(std::to_string(product) + "5");
    // The expected text assumes a product that already fills kMaxDigits: with a limit of two and a
    // product of 42, typing 425 leaves 42. A one-digit product would leave room for the 5.
    EXPECT_EQ(gate.entered(), std::to_string(product).substr(0, GrownUpGate::kMaxDigits));
    gate.press(GrownUpGate::Back);
    EXPECT_FALSE(gate.open());
    // The right answer was typed before Back, so this also shows that a late OK on a closed gate
    // does not run the callback.
    gate.press(GrownUpGate::Ok);
    EXPECT_EQ(passes, 0);
}

TEST_F(GateTest, TheKeypadOnTheScreenTypesTheAnswer) {
    ask();
    auto keys = gate.keyCentres();
    // The centres are indexed by key value, which is why a digit or Ok can be used as a subscript
    // below.
    ASSERT_EQ(keys.size(), size_t(GrownUpGate::KeyCount));
    // Every key has its own place on the screen.
    std::set<std::pair<int, int>> places;
    for (auto k : keys) places.insert({int(k.x), int(k.y)});
    EXPECT_EQ(places.size(), keys.size());
    for (char c : std::to_string(gate.left() * gate.right())) gate.tap(keys[size_t(c - '0')]);
    // This tap must neither add a digit nor close the question, or the OK that follows would not
    // pass.
    gate.tap({5, 5});  // outside every key
    gate.tap(keys[GrownUpGate::Ok]);
    EXPECT_EQ(passes, 1);
}

TEST_F(GateTest, QuestionsUseOneDigitFactorsAndChange) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 60; ++i) {
        ask();
        EXPECT_GE(gate.left(), 2);
        EXPECT_LE(gate.left(), 9);
        EXPECT_GE(gate.right(), 2);
        EXPECT_LE(gate.right(), 9);
        seen.insert({gate.left(), gate.right()});
        // The question has to be closed here, because asking while it is open keeps it and the set
        // would hold a single pair.
        gate.press(GrownUpGate::Back);
    }
    // There are 8 * 8 = 64 ordered pairs, so 60 even draws would give about 39 different ones; 20
    // leaves wide room for chance.
    EXPECT_GT(seen.size(), 20u) << "a new question each time, not one to learn by heart";
    ask();
    int l = gate.left(), r = gate.right();
    ask();  // asked again while open: the same question stays
    EXPECT_EQ(gate.left(), l);
    EXPECT_EQ(gate.right(), r);
}

TEST(DesktopSettings, ReadsTheMuteAndNamesWhatItCannotRead) {
    struct Case {
        const char* text;
        bool muted;
        bool problem;
    };
    TempDir dir;
    fs::path file = dir.path / DesktopSettings::kFileName;
    // An unknown line is reported but does not stop the reading: volume=3 sets the problem and the
    // muted=1 after it still counts. An empty file is simply unmuted, and CRLF line ends are
    // accepted.
    for (Case c : {Case{"muted=1\n", true, false}, Case{"muted=0\n", false, false},
                   Case{"# note\r\nmuted=1\r\n", true, false}, Case{"", false, false},
                   Case{"muted=yes\n", false, true}, Case{"volume=3\nmuted=1\n", true, true},
                   Case{"\x01\x02garbage", false, true}}) {
        SCOPED_TRACE(c.text);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // load reads it.
        std::ofstream(file, std::ios::trunc) << c.text;
        std::string problem;
        EXPECT_EQ(DesktopSettings::load(file, &problem).muted, c.muted);
        EXPECT_EQ(!problem.empty(), c.problem) << problem;
        if (c.problem) {
            EXPECT_NE(problem.find(file.string()), std::string::npos);
        }
    }
    std::string problem;
    EXPECT_FALSE(DesktopSettings::load(dir.path / "none.ini", &problem).muted);
    EXPECT_TRUE(problem.empty()) << "no file yet is the first start, not a fault";
}

TEST(DesktopSettings, TheSwitchRemembersAcrossStarts) {
    TempDir dir;
    // The data folder does not exist yet, so the first toggle has to create it.
    fs::path file = dir.path / "data" / DesktopSettings::kFileName;
    {
        SoundSwitch s(file);
        EXPECT_FALSE(s.muted());
        std::string error;
        ASSERT_TRUE(s.toggle(&error)) << error;
        EXPECT_TRUE(s.muted());
    }
    SoundSwitch again(file);
    EXPECT_TRUE(again.muted());
    std::string error;
    ASSERT_TRUE(again.toggle(&error)) << error;
    EXPECT_FALSE(SoundSwitch(file).muted());
    // No temporary file may stay beside the settings once a save has succeeded.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(DesktopSettings, AnUnwritableFileIsReportedAndTheSoundStillFollows) {
    TempDir dir;
    // A plain file in the folder's place makes the save fail for every user, even root, which
    // permission bits would not do.
    std::ofstream(dir.path / "blocker") << "a file where the data folder should be";
    SoundSwitch s(dir.path / "blocker" / DesktopSettings::kFileName);
    std::string error;
    EXPECT_FALSE(s.toggle(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(s.muted());
}

TEST(InstallLayout, FindsThePackInTheBuildTreeOrTheInstalledTree) {
    // "installed" stands for the place the install rules give the pack (share/pebblox).
    struct Case {
        const char* what;
        std::vector<std::string> made;  // folders made beside bin/
        std::string found;              // the one expected; empty: none
    };
    for (const Case& c :
         {Case{"build tree", {"assets"}, "assets"}, Case{"installed", {"installed"}, "installed"},
          Case{"both: the build tree's", {"assets", "installed"}, "assets"},
          Case{"none", {}, ""}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::path bin = dir.path / "bin";
        // Paths compare piece by piece as text, so any ".." is folded away here without needing
        // the folders to exist.
        fs::path installed = (bin / installedDataFromBin() / "assets").lexically_normal();
        auto place = [&](const std::string& m) {
            return m == "installed" ? installed : dir.path / m;
        };
        fs::create_directories(bin);
        for (const auto& m : c.made) fs::create_directories(place(m));
        Located l = locateBesideProgram(bin, "assets");
        EXPECT_EQ(l.found, c.found.empty() ? fs::path() : place(c.found));
        // Both places are listed even when the first one matches. The check is fatal because the
        // lines below index the list.
        ASSERT_EQ(l.tried.size(), 2u);
        EXPECT_EQ(l.tried[0], dir.path / "assets");
        EXPECT_EQ(l.tried[1], installed);
        EXPECT_EQ(joinPaths(l.tried), (dir.path / "assets").string() + ", " + installed.string());
    }
}

}  // namespace
