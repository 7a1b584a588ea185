// The card store: key names, the theme-to-card numbering, what each write puts in the engine's
// store, and entries written by one process read by the next.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <climits>
#include <fstream>
#include <regex>
#include <set>
#include <utility>

#include "tests/cards/album_fixture.h"
#include "tests/engine/resources/test_support.h"

// POSIX leaves it to the program to declare environ itself. runProgram passes it to posix_spawn so
// that the child inherits this process's environment.
extern char** environ;

namespace cards_test {
namespace {

TEST(CardKeys, AreFormedOnlyForCardsOneToTwenty) {
    // Both edges are covered from either side: 1 and 20 have keys, 0 and 21 have none. A null key
    // means that an empty optional is expected.
    const std::pair<int, const char*> cases[] = {
        {1, "card_1"}, {5, "card_5"}, {9, "card_9"}, {10, "card_10"},   {20, "card_20"},
        {0, nullptr},  {-1, nullptr}, {21, nullptr}, {INT_MIN, nullptr}};
    for (auto [n, key] : cases) {
        SCOPED_TRACE(n);
        auto got = cards::cardKey(n);
        // Fatal on purpose: were the optional empty when a key is due, the dereference below would
        // be undefined.
        ASSERT_EQ(got.has_value(), key != nullptr);
        if (key) {
            EXPECT_EQ(*got, key);
        }
    }
}

TEST(CardKeys, ShadowThemesOwnEveryCardButThePopcornOne) {
    std::set<int> owned;
    for (int theme = 0; theme < cards::kThemeCount; ++theme) {
        auto n = cards::cardForTheme(theme);
        ASSERT_TRUE(n) << theme;
        // The numbering skips card 5: themes 0 to 3 give cards 1 to 4, theme 4 gives 6 and theme
        // 18 gives 20.
        EXPECT_EQ(*n, theme < 4 ? theme + 1 : theme + 2) << theme;
        EXPECT_TRUE(owned.insert(*n).second) << "card " << *n << " owned twice";
    }
    EXPECT_EQ(owned.count(cards::kPopcornCard), 0u);
    owned.insert(cards::kPopcornCard);
    // Twenty distinct numbers whose smallest is 1 and largest is 20 can only be 1 to 20, so these
    // three checks together rule out a gap.
    EXPECT_EQ(owned.size(), 20u);
    EXPECT_EQ(*owned.begin(), 1);
    EXPECT_EQ(*owned.rbegin(), 20);
    for (int theme : {-1, 19, 100}) EXPECT_FALSE(cards::cardForTheme(theme)) << theme;
}

TEST(CardKeys, OnlyThreeThemesHaveAVisitKey) {
    // Runs one step past each end of the valid themes 0 to 18, so -1 and 19 must give no key
    // either.
    for (int theme = -1; theme <= 19; ++theme) {
        SCOPED_TRACE(theme);
        auto key = cards::visitKeyForTheme(theme);
        const char* want = theme == 1   ? "game_2"
                           : theme == 2 ? "game_3"
                           : theme == 4 ? "game_6"
                                        : nullptr;
        ASSERT_EQ(key.has_value(), want != nullptr);
        if (want) {
            EXPECT_EQ(*key, want);
        }
    }
}

class CardStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        h = std::make_unique<px::Harness>();
        // The hook logs keys in the order they reach the store, repeats included. It is set before
        // the test body runs, so a test sees its own writes from the first one on.
        h->store().onWrite = [this](const std::string& key, const std::string&) {
            written.push_back(key);
        };
    }
    std::unique_ptr<px::Harness> h;
    std::vector<std::string> written;
};

struct WriteCase {
    const char* name;
    // A plain function pointer, which the captureless lambdas below convert to. The write runs
    // only when the test calls it, after SetUp has built the harness it needs.
    bool (*write)();
    std::vector<std::string> keys;  // written, in order; empty: refused
};

class CardWriteTest : public CardStoreTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CardWriteTest, WritesTrueUnderItsOwnKeyOnly) {
    const WriteCase& c = GetParam();
    // The write has to come first, since the checks after it read what it left. A refused write
    // must both return false and leave the log empty.
    EXPECT_EQ(c.write(), !c.keys.empty());
    EXPECT_EQ(written, c.keys);
    for (const std::string& key : c.keys) {
        EXPECT_TRUE(h->store().getBool(key, false)) << key;
    }
    // Every other entry still reads false.
    for (int n = 1; n <= 20; ++n) {
        // cardKey can be dereferenced here because n stays within 1 to 20. For the visit and share
        // cases no card key matches, so all twenty cards must read false.
        const bool wrote =
            std::find(c.keys.begin(), c.keys.end(), *cards::cardKey(n)) != c.keys.end();
        EXPECT_EQ(cards::isCardCollected(n), wrote) << n;
    }
    EXPECT_EQ(cards::isShared(), c.keys == std::vector<std::string>{"isShare"});
}

// The last argument turns each case's name into part of the test name, so names must be unique and
// made of letters, digits or underscores. VisitTheme3 expects a refusal because theme 3 has no
// visit key, while its neighbour theme 2 writes game_3.
INSTANTIATE_TEST_SUITE_P(
    Writes, CardWriteTest,
    ::testing::Values(
        WriteCase{"PopcornWin", [] { return cards::collectCard(cards::kPopcornCard); }, {"card_5"}},
        WriteCase{
            "ShadowTheme4", [] { return cards::collectCard(*cards::cardForTheme(4)); }, {"card_6"}},
        WriteCase{"ShadowTheme18",
                  [] { return cards::collectCard(*cards::cardForTheme(18)); },
                  {"card_20"}},
        WriteCase{"CardZero", [] { return cards::collectCard(0); }, {}},
        WriteCase{"CardTwentyOne", [] { return cards::collectCard(21); }, {}},
        WriteCase{"VisitTheme2", [] { return cards::recordThemeVisit(2); }, {"game_3"}},
        WriteCase{"VisitTheme3", [] { return cards::recordThemeVisit(3); }, {}},
        WriteCase{"Share", [] { return cards::recordShare(); }, {"isShare"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardStoreTest, AFreshStoreReadsFalseAndAWinAgainWritesTrueAgain) {
    for (int n = 1; n <= 20; ++n) EXPECT_FALSE(cards::isCardCollected(n)) << n;
    for (int theme : {1, 2, 4}) EXPECT_FALSE(cards::isThemeVisited(theme)) << theme;
    EXPECT_FALSE(cards::isShared());
    EXPECT_TRUE(cards::collectCard(7));
    EXPECT_TRUE(cards::collectCard(7));
    // Collecting a card already held is not skipped: the second call also returns true and reaches
    // the store, so the key is logged twice.
    EXPECT_EQ(written, (std::vector<std::string>{"card_7", "card_7"}));
    EXPECT_TRUE(cards::isCardCollected(7));
    EXPECT_TRUE(cards::recordThemeVisit(4));
    EXPECT_TRUE(cards::isThemeVisited(4));
    EXPECT_FALSE(cards::isThemeVisited(1));
}

// A game booted with no store file has a store all the same, kept in memory: a card reads
// false, its award is reported as not durable, and the session keeps it.
TEST(CardStoreWithoutFile, ReadsFalseAndReportsTheWriteAsNotDurable) {
    px::Services services;  // no store file
    // The card functions take no store argument, so an engine has to be up before they are called.
    // Declared after services, the director is also destroyed before it.
    px::Director director(services);
    EXPECT_FALSE(services.store().isPersistent());
    EXPECT_FALSE(cards::isCardCollected(3));
    // False has a second meaning here. For card 0 it means that nothing was written, but here the
    // value is kept, as the next read shows, and stays counted as one pending write.
    EXPECT_FALSE(cards::collectCard(3));
    EXPECT_TRUE(cards::isCardCollected(3));
    EXPECT_EQ(services.store().pendingWrites(), 1u);
}

// --- a real second process ------------------------------------------------------------------

std::filesystem::path buildDir() {
    // Without the variable, the tests that start programs must be run from the build directory,
    // since their paths are built on this one.
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    return build ? std::filesystem::path(build) : std::filesystem::current_path();
}

// Runs a program of the build to its end with its output thrown away; its exit status.
int runProgram(const std::filesystem::path& exe, const std::vector<std::string>& args) {
    // The strings in all own the text that argv points into. The list must be complete before the
    // pointers are taken, because growing it could move the strings.
    std::vector<std::string> all = {exe.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // Stays -1 if the program can't be started. A normal end gives its exit code and an end by a
    // signal gives 128, so a caller expecting 0 fails in both bad cases.
    int status = -1;
    if (posix_spawn(&pid, all[0].c_str(), &fa, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    posix_spawn_file_actions_destroy(&fa);
    return status;
}

// The first argument is the store file and the rest are entries. The result is 0 only if each
// entry was written durably, so callers check it before reading anything back.
int runWriter(const std::vector<std::string>& args) {
    return runProgram(buildDir() / "tests" / "cards_store_writer", args);
}

class RestartTest : public AlbumTest {
  protected:
    void SetUp() override {
        AlbumTest::SetUp();
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char dir[] = "/tmp/pebblox-cards-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dataDir = dir;
    }
    void TearDown() override {
        AlbumTest::TearDown();
        // With an error code, remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    std::filesystem::path dataDir;
};

TEST_F(RestartTest, EntriesWrittenByOneProcessAreReadByTheNext) {
    const auto file = dataDir / "store.sqlite";
    ASSERT_EQ(runWriter({file.string(), "card:2", "card:5", "card:20", "visit:4", "share"}), 0);
    // A second writer run adds to what the first left.
    ASSERT_EQ(runWriter({file.string(), "card:11"}), 0);

    // Both writers have exited by now, because runProgram waits for its child. What the album
    // shows can therefore only come from the file.
    boot(1920, 1280, file);
    CardListScene* album = openOverMap();
    for (int n = 1; n <= 20; ++n) {
        const bool collected = n == 2 || n == 5 || n == 11 || n == 20;
        // Bright and dark are checked separately, so a card that shows both pictures or neither
        // fails too.
        EXPECT_EQ(bright(album, n), collected) << n;
        EXPECT_EQ(dark(album, n), !collected) << n;
    }
    EXPECT_TRUE(cards::isThemeVisited(4));
    EXPECT_FALSE(cards::isThemeVisited(1));
    EXPECT_TRUE(cards::isShared());
}

// The game itself, started twice on one data directory: each start reads what was stored
// before it. The album is opened on town map 1 and tells collected cards from the others by
// what a tap on them plays.
TEST_F(RestartTest, TheProgramShowsTheCardsStoredBeforeItStarted) {
    const auto file = dataDir / "store.sqlite";
    const auto script = dataDir / "album.script";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the game reads it.
    std::ofstream(script) << "wait 0.5\nmovie-end\nwait 6\nexpect-scene MapScene1\n"
                             "tap 1820 1200\nwait 0.5\n"  // the map's card button
                             "tap 345 870\nwait 1.2\n"    // card 1
                             "tap 960 60\nwait 0.3\n"     // closes it if it opened
                             "tap 765 870\nwait 1.2\n"    // card 2
                             "close\n";
    auto effects = [&](const std::string& trace) {
        std::ifstream in(trace);
        std::vector<std::string> out;
        // The raw string needs its own delimiter because the pattern itself contains a parenthesis
        // followed by a quote. The group keeps only the file name, and effects outside the card
        // audio folder are left out.
        const std::regex effect(R"re("op":"playEffect","path":"res/game_card/audio/([^"]+)")re");
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, effect)) out.push_back(m[1]);
        }
        return out;
    };
    // Both runs share the script and the data directory and differ only in the trace name, so a
    // change in the sounds comes from the store.
    auto play = [&](const std::string& trace) {
        return runProgram(buildDir() / "bin" / "pebblox",
                          {"--headless", "--data-dir", dataDir.string(), "--start", "MapScene1",
                           "--script", script.string(), "--trace", (dataDir / trace).string()});
    };

    ASSERT_EQ(runWriter({file.string(), "card:1"}), 0);
    ASSERT_EQ(play("first.jsonl"), 0);
    // Card 1 opens with two sounds and closes with cardSmall.mp3. Card 2 isn't stored yet, so its
    // tap gives the single last sound and opens nothing.
    EXPECT_EQ(effects((dataDir / "first.jsonl").string()),
              (std::vector<std::string>{"cardBig.mp3", "card_planetarium_e.mp3", "cardSmall.mp3",
                                        "shoujikapian_e.mp3"}));

    ASSERT_EQ(runWriter({file.string(), "card:2"}), 0);
    ASSERT_EQ(play("second.jsonl"), 0);
    // Card 2 now opens as well, and card 1 is still there after the first run. No second
    // cardSmall.mp3 follows, because the script ends with card 2 open.
    EXPECT_EQ(effects((dataDir / "second.jsonl").string()),
              (std::vector<std::string>{"cardBig.mp3", "card_planetarium_e.mp3", "cardSmall.mp3",
                                        "cardBig.mp3", "card_singer_e.mp3"}));
}

}  // namespace
}  // namespace cards_test
