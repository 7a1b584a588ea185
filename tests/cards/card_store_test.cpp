// The card store: key names, the theme-to-card numbering, what each write puts in the engine's
// store, and entries written by one process read by the next.
#include <spawn.h>
#include <sys/wait.h>

#include <climits>
#include <set>
#include <utility>

#include "tests/cards/album_fixture.h"
#include "tests/engine/resources/test_support.h"

extern char** environ;

namespace cards_test {
namespace {

TEST(CardKeys, AreFormedOnlyForCardsOneToTwenty) {
    const std::pair<int, const char*> cases[] = {
        {1, "card_1"}, {5, "card_5"}, {9, "card_9"}, {10, "card_10"},   {20, "card_20"},
        {0, nullptr},  {-1, nullptr}, {21, nullptr}, {INT_MIN, nullptr}};
    for (auto [n, key] : cases) {
        SCOPED_TRACE(n);
        auto got = cards::cardKey(n);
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
        EXPECT_EQ(*n, theme < 4 ? theme + 1 : theme + 2) << theme;
        EXPECT_TRUE(owned.insert(*n).second) << "card " << *n << " owned twice";
    }
    EXPECT_EQ(owned.count(cards::kPopcornCard), 0u);
    owned.insert(cards::kPopcornCard);
    EXPECT_EQ(owned.size(), 20u);
    EXPECT_EQ(*owned.begin(), 1);
    EXPECT_EQ(*owned.rbegin(), 20);
    for (int theme : {-1, 19, 100}) EXPECT_FALSE(cards::cardForTheme(theme)) << theme;
}

TEST(CardKeys, OnlyThreeThemesHaveAVisitKey) {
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
        h->store().onWrite = [this](const std::string& key, const std::string&) {
            written.push_back(key);
        };
    }
    std::unique_ptr<px::Harness> h;
    std::vector<std::string> written;
};

struct WriteCase {
    const char* name;
    bool (*write)();
    std::vector<std::string> keys;  // written, in order; empty: refused
};

class CardWriteTest : public CardStoreTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CardWriteTest, WritesTrueUnderItsOwnKeyOnly) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(c.write(), !c.keys.empty());
    EXPECT_EQ(written, c.keys);
    for (const std::string& key : c.keys) {
        EXPECT_TRUE(h->store().getBool(key, false)) << key;
    }
    // Every other entry still reads false.
    for (int n = 1; n <= 20; ++n) {
        const bool wrote =
            std::find(c.keys.begin(), c.keys.end(), *cards::cardKey(n)) != c.keys.end();
        EXPECT_EQ(cards::isCardCollected(n), wrote) << n;
    }
    EXPECT_EQ(cards::isShared(), c.keys == std::vector<std::string>{"isShare"});
}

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
    EXPECT_EQ(written, (std::vector<std::string>{"card_7", "card_7"}));
    EXPECT_TRUE(cards::isCardCollected(7));
    EXPECT_TRUE(cards::recordThemeVisit(4));
    EXPECT_TRUE(cards::isThemeVisited(4));
    EXPECT_FALSE(cards::isThemeVisited(1));
}

TEST(CardStoreWithoutStore, ReadsFalseAndReportsTheLostWrite) {
    px::testing::LogCapture log;
    ASSERT_EQ(px::Store::current(), nullptr);
    EXPECT_FALSE(cards::isCardCollected(3));
    EXPECT_FALSE(cards::collectCard(3));
    ASSERT_EQ(log.count(), 1u);
    EXPECT_NE(log.lines()[0].find("card_3"), std::string::npos) << log.lines()[0];
}

// --- a real second process ------------------------------------------------------------------

int runWriter(const std::vector<std::string>& args) {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    std::string exe = ((build ? std::filesystem::path(build) : std::filesystem::current_path()) /
                       "tests" / "cards_store_writer")
                          .string();
    std::vector<std::string> all = {exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

class RestartTest : public AlbumTest {
  protected:
    void SetUp() override {
        AlbumTest::SetUp();
        char dir[] = "/tmp/pebblox-cards-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dataDir = dir;
    }
    void TearDown() override {
        AlbumTest::TearDown();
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

    boot(1920, 1280, file);
    CardListScene* album = openOverMap();
    for (int n = 1; n <= 20; ++n) {
        const bool collected = n == 2 || n == 5 || n == 11 || n == 20;
        EXPECT_EQ(bright(album, n), collected) << n;
        EXPECT_EQ(dark(album, n), !collected) << n;
    }
    EXPECT_TRUE(cards::isThemeVisited(4));
    EXPECT_FALSE(cards::isThemeVisited(1));
    EXPECT_TRUE(cards::isShared());
}

}  // namespace
}  // namespace cards_test
