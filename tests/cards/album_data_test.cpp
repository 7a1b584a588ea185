// The album over damaged copies of the pack's card files: a short or broken card list, an
// entry lacking a key, a voice file that is not there, an atlas lacking a frame. Each is one
// log line naming the file and what is missing; the album opens and shows what it can.
#include <fstream>
#include <functional>
#include <map>

#include "cards/card_list.h"
#include "engine/director/director.h"
#include "engine/resources/plist.h"
#include "tests/cards/album_fixture.h"

namespace cards_test {
namespace {

namespace fs = std::filesystem;

using Entry = std::vector<std::pair<std::string, std::string>>;

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string cardListXml(const std::vector<Entry>& entries) {
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>cardVec</key>\n<array>\n";
    for (const Entry& e : entries) {
        x += "<dict>\n";
        for (auto& [k, v] : e) x += "<key>" + k + "</key><string>" + escape(v) + "</string>\n";
        x += "</dict>\n";
    }
    return x + "</array>\n</dict>\n</plist>\n";
}

// A copy of the pack's album files (links to them) in a fresh asset root, where a test
// replaces the files it damages.
class DamagedPackTest : public AlbumTest {
  public:
    void SetUp() override {
        AlbumTest::SetUp();
        if (HasFatalFailure()) return;
        char dir[] = "/tmp/pebblox-cards-pack-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        root = dir;
        const fs::path pack = packDir();
        fs::create_directories(root / "res");
        fs::create_symlink(pack / "fonts", root / "fonts");
        fs::create_symlink(pack / "res/public", root / "res/public");
        for (auto& f : fs::recursive_directory_iterator(pack / "res/game_card")) {
            fs::path rel = fs::relative(f.path(), pack);
            if (f.is_directory())
                fs::create_directories(root / rel);
            else
                fs::create_symlink(f.path(), root / rel);
        }
        // The pack's own card list, entry by entry.
        px::PlistResult list = px::loadPlist("res/game_card/image/cardList.plist");
        ASSERT_TRUE(list.ok()) << list.error;
        for (const px::Value& v : list.value.asDict().getArray("cardVec")) {
            Entry e;
            for (auto& [k, val] : v.asDict()) e.emplace_back(k, val.asString());
            entries.push_back(e);
        }
        ASSERT_EQ(entries.size(), 20u);
        px::FileSystem::setAssetRoot(root.string());
    }
    void TearDown() override {
        AlbumTest::TearDown();
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }

    // Replaces a file of the copy (the link goes, the file is the test's own).
    void replace(const std::string& relative, const std::string& content) {
        fs::remove(root / relative);
        std::ofstream(root / relative, std::ios::binary) << content;
    }
    void writeCardList() { replace(cards::kCardListFile, cardListXml(entries)); }
    static void drop(Entry& e, const std::string& key) {
        std::erase_if(e, [&](auto& kv) { return kv.first == key; });
    }
    static void set(Entry& e, const std::string& key, const std::string& value) {
        for (auto& kv : e)
            if (kv.first == key) kv.second = value;
    }

    fs::path root;
    std::vector<Entry> entries;
};

struct DamageCase {
    const char* name;
    AudioType language;
    int card;
    std::function<void(DamagedPackTest&)> damage;
    std::vector<std::string> labels;  // what the name step still shows
    const char* voice;                // what it still plays ("" nothing)
    std::vector<std::string> inLine;  // what the one log line names (empty: no line)
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedCardListTest : public DamagedPackTest,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCardListTest, OneLineNamesTheFileAndTheCardShowsWhatItCan) {
    const DamageCase& c = GetParam();
    c.damage(*this);
    Global::getInstance()->setLangueType(c.language);
    boot();
    ASSERT_TRUE(cards::collectCard(c.card));
    CardListScene* album = openOverMap();
    tapCard(album, c.card);
    ASSERT_NE(album->cardOverlay, nullptr) << "the card still enlarges";
    h->advance(1.0);
    std::vector<std::string> texts;
    for (px::Label* l : labels(album)) texts.push_back(l->getString());
    EXPECT_EQ(texts, c.labels);
    std::vector<std::string> want = {kCardAudio + "cardBig.mp3"};
    if (*c.voice) want.push_back(kCardAudio + c.voice);
    EXPECT_EQ(effects(), want);

    // One line, or none where nothing the language needs is missing.
    auto lines = cardLines();
    ASSERT_EQ(lines.size(), c.inLine.empty() ? 0u : 1u) << ::testing::PrintToString(lines);
    for (const std::string& part : c.inLine)
        EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0] << " lacks " << part;

    // The album keeps working: the big card closes and back hands the map its touches.
    h->tap({960, 60});
    EXPECT_EQ(album->cardOverlay, nullptr);
    h->tap({100, 1200});
    EXPECT_TRUE(map_->isTouchReady);
}

const DamageCase kDamages[] = {
    {"NineteenEntries",
     AUDIO_CHINESE,
     20,
     [](DamagedPackTest& t) {
         t.entries.pop_back();
         t.writeCardList();
     },
     {},
     "",
     {"cardList.plist", "card 20", "19"}},
    {"NoEnglishName",
     AUDIO_CHINESE,
     3,
     [](DamagedPackTest& t) {
         DamagedPackTest::drop(t.entries[2], "English");
         t.writeCardList();
     },
     {"剧院"},
     "card_theatre_c.mp3",
     {"cardList.plist", "card 3", "\"English\""}},
    {"NoChineseNameInEnglish",
     AUDIO_ENGLISH,
     3,
     [](DamagedPackTest& t) {
         DamagedPackTest::drop(t.entries[2], "Chinese");
         t.writeCardList();
     },
     {"Theatre"},
     "card_theatre_e.mp3",
     {}},  // not needed in English
    {"NoChineseVoice",
     AUDIO_CHINESE,
     8,
     [](DamagedPackTest& t) {
         DamagedPackTest::drop(t.entries[7], "cEffect");
         t.writeCardList();
     },
     {"Fountain", "喷泉"},
     "",
     {"cardList.plist", "card 8", "\"cEffect\""}},
    {"VoiceFileMissing",
     AUDIO_ENGLISH,
     8,
     [](DamagedPackTest& t) {
         DamagedPackTest::set(t.entries[7], "eEffect", "no_such_voice_e.mp3");
         t.writeCardList();
     },
     {"Fountain"},
     "",
     {"cardList.plist", "no_such_voice_e.mp3", "card 8"}},
    {"VoiceOutsideThePack",
     AUDIO_ENGLISH,
     8,
     [](DamagedPackTest& t) {
         DamagedPackTest::set(t.entries[7], "eEffect", "../../../../etc/hostname");
         t.writeCardList();
     },
     {"Fountain"},
     "",
     {"cardList.plist", "etc/hostname"}},
    {"EntryNotADict",
     AUDIO_ENGLISH,
     1,
     [](DamagedPackTest& t) {
         std::string x = cardListXml(t.entries);
         x.replace(x.find("<dict>\n<key>Chinese"), 0, "<string>planetarium</string>\n");
         // Entry 0 is now a string; every later entry moves one place on.
         t.replace(cards::kCardListFile, x);
     },
     {},
     "",
     {"cardList.plist", "entry 0", "string"}},
    {"NotAPropertyList",
     AUDIO_ENGLISH,
     4,
     [](DamagedPackTest& t) { t.replace(cards::kCardListFile, "<plist><dict><key>cardVec"); },
     {},
     "",
     {"cardList.plist"}},
    {"NoCardVec",
     AUDIO_ENGLISH,
     4,
     [](DamagedPackTest& t) {
         t.replace(cards::kCardListFile,
                   "<plist version=\"1.0\"><dict><key>cards</key><array/></dict></plist>");
     },
     {},
     "",
     {"cardList.plist", "cardVec"}},
};

INSTANTIATE_TEST_SUITE_P(Damages, DamagedCardListTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DamagedPackTest, AnAtlasLackingAFrameShowsAPlaceholderThereAndSaysSo) {
    // The dark atlas names its seventh card's frame differently.
    std::ifstream in(packDir() / cards::kDarkAtlas);
    std::string atlas((std::istreambuf_iterator<char>(in)), {});
    const std::string key = "<key>kp_dark_7.png</key>";
    ASSERT_NE(atlas.find(key), std::string::npos);
    atlas.replace(atlas.find(key), key.size(), "<key>kp_dark_seven.png</key>");
    replace(cards::kDarkAtlas, atlas);

    boot();
    CardListScene* album = openOverMap();
    ASSERT_NE(album, nullptr);
    for (int n = 1; n <= 20; ++n)
        if (n != 7) {
            EXPECT_TRUE(dark(album, n)) << n;
        }
    auto* seven = dynamic_cast<px::Sprite*>(card(album, 7));
    ASSERT_NE(seven, nullptr);
    EXPECT_TRUE(seven->getTexture() && seven->getTexture()->isPlaceholder());
    auto lines = cardLines();
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("darkPlist.plist"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kp_dark_7.png"), std::string::npos) << lines[0];
    // Its hint still plays.
    tapCard(album, 7);
    EXPECT_EQ(effects(), std::vector<std::string>{kCardAudio + "shoujikapian_e.mp3"});
}

TEST_F(AlbumTest, WithNoAtlasLoadedTheAlbumLoadsItsOwnAndLetsThemGoWithIt) {
    boot();
    // An opener that loaded no card atlas (the album is opened over a bare map layer).
    auto opener = px::make<MapLayer>();
    run(opener.get());
    ASSERT_FALSE(px::services().frames().isAtlasLoaded(cards::kDarkAtlas));
    px::RefPtr<CardListScene> album = CardListScene::createLayer(1);
    opener->addChild(album.get(), CardListScene::kZ, CardListScene::kTag);
    h->frames(1);
    for (int n = 1; n <= 20; ++n) EXPECT_TRUE(dark(album.get(), n)) << n;
    EXPECT_TRUE(cardLines().empty());
    h->tap({100, 1200});
    album.reset();
    EXPECT_FALSE(px::services().frames().isAtlasLoaded(cards::kDarkAtlas));
    EXPECT_FALSE(px::services().frames().isAtlasLoaded(cards::kBrightAtlas));
    // An atlas the opener holds is left to it.
    auto map = px::make<TestMap>();
    opener->addChild(map.get());
    album = CardListScene::createLayer(1);
    map->addChild(album.get(), CardListScene::kZ, CardListScene::kTag);
    album->removeFromParent();
    album.reset();
    EXPECT_TRUE(px::services().frames().isAtlasLoaded(cards::kDarkAtlas));
}

}  // namespace
}  // namespace cards_test
