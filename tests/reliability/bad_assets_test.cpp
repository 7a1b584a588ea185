// Every kind of asset the game loads, crossed with the ways an artist's pack can be wrong:
// missing, empty, truncated, garbage, the wrong kind of content, and (where a data file names
// another file) a name leaving the pack. Each case runs the scene that uses the file on a copy
// of the generated pack with that one file damaged, plays it far enough to reach the file, and
// checks: a log line names the file (or the bad name) with the reason, the scene still runs,
// and its back button leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "cards/card_list_scene.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "games/popcorn_scene.h"
#include "jigsaw/jigsaw_scene.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "tests/games/shadow_fixture.h"

namespace pebblox_test {
namespace {

namespace fs = std::filesystem;

enum class Form { Missing, Empty, Truncated, Garbage, WrongType, Escaping };
const char* formName(Form f) {
    static const char* names[] = {"missing", "empty",      "truncated",
                                  "garbage", "wrong type", "escaping"};
    return names[int(f)];
}
constexpr Form kAllForms[] = {Form::Missing, Form::Empty,     Form::Truncated,
                              Form::Garbage, Form::WrongType, Form::Escaping};

enum class Content { Plist, Json, Binary };

// A scene and how far to play it.
enum class Reach { Build, DropOnePiece, WinShadow, OpenAlbumAndTapACard };

struct Row {
    const char* kind;
    const char* file;  // relative to the pack
    Content content;
    const char* scene;  // MapScene1, MapScene2, PopcornScene, ShadowScene, JigsawScene
    Reach reach;
    // For names inside the file: one name the file holds, replaced by a name leaving the pack.
    const char* nameInside = nullptr;
    // What the log line names when it is not the file (a frame name).
    const char* logName = nullptr;
    // Lines naming the file for one damaged case: one, unless one damage is several faults.
    size_t maxLines = 1;
};

const Row kRows[] = {
    {"picture", "res/game_popcorn/image/BG.png", Content::Binary, "PopcornScene", Reach::Build},
    {"atlas", "res/game_popcorn/image/popcornList.plist", Content::Plist, "PopcornScene",
     Reach::Build, "popcornList.png"},
    // Only its frames renamed: the names the game asks for are in no atlas.
    {"frame name", "res/game_popcorn/image/popcornList.plist", Content::Plist, "PopcornScene",
     Reach::Build, nullptr, "popcorn.png"},
    {"property list", "res/second_scene/image/scene1/imagePlist1.plist", Content::Plist,
     "MapScene1", Reach::Build},
    {"map layout", "res/second_scene/image/scene1/scene_plist1.plist", Content::Plist, "MapScene1",
     Reach::Build, "guangdian.png"},
    {"place animation", "res/second_scene/image/scene2/animation/animation2.plist", Content::Plist,
     "MapScene2", Reach::Build},
    {"theme data", "res/game_shadow/image/yingzi_Plist.plist", Content::Plist, "ShadowScene",
     Reach::DropOnePiece, "planetarium_scene.png"},
    {"card-id file", "res/game_shadow/image/curCardIdPlist.plist", Content::Plist, "ShadowScene",
     Reach::WinShadow},
    {"card list", "res/game_card/image/cardList.plist", Content::Plist, "PopcornScene",
     Reach::OpenAlbumAndTapACard},
    // The wrong shape gives the wrong count of entries and entries of the wrong kind: the scene
    // names each kind of fault in its own line.
    {"jigsaw layout", "res/game_jigsaw/image/pintu1.plist", Content::Plist, "JigsawScene",
     Reach::Build, nullptr, nullptr, 2},
    {"skeletal file", "res/game_popcorn/image/xiaoshoutishi.ExportJson", Content::Json,
     "PopcornScene", Reach::Build, "xiaoshoutishi_parts/ring.png"},
    {"particle file", "res/game_shadow/image/yingziduishang.plist", Content::Plist, "ShadowScene",
     Reach::DropOnePiece, "particle_sparkle.png"},
    {"video", "res/game_shadow/video/planetarium.mp4", Content::Binary, "ShadowScene",
     Reach::WinShadow},
    // Played through the real sound backend (SDL's silent driver): the recording one the
    // other rows use never opens a sound file.
    {"sound", "res/game_popcorn/audio/popBg.mp3", Content::Binary, "PopcornScene", Reach::Build},
    {"font", "fonts/Overlock-Bold.ttf", Content::Binary, "PopcornScene",
     Reach::OpenAlbumAndTapACard},
};

std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A copy of the pack made of links to its files, with real folders along one file's path so
// that file can be replaced or removed.
fs::path overlay(const fs::path& pack, const fs::path& root, const std::string& rel) {
    fs::path from = pack, to = root;
    fs::create_directories(to);
    for (const auto& part : fs::path(rel)) {
        for (const auto& e : fs::directory_iterator(from))
            if (e.path().filename() != part) fs::create_symlink(e.path(), to / e.path().filename());
        from /= part;
        to /= part;
        if (fs::is_directory(from)) fs::create_directory(to);
    }
    return to;
}

// The damaged content, or nullopt when the form does not apply to the row.
std::optional<std::string> damage(const Row& row, Form form, const std::string& good) {
    if (row.logName && form != Form::WrongType) return std::nullopt;
    const std::string escape = "../../../../../../etc/hostname";
    switch (form) {
        case Form::Missing:
        case Form::Empty:
            return std::string();
        case Form::Truncated:
            return good.substr(0, good.size() / 2);
        case Form::Garbage: {
            std::string g(std::max<size_t>(good.size(), 64), '\0');
            uint64_t s = 0x9E3779B97F4A7C15ull;
            for (char& c : g)
                c = char((s = s * 6364136223846793005ull + 1442695040888963407ull) >> 56);
            return g;
        }
        case Form::WrongType:
            if (std::string(row.kind) == "frame name") {
                // Every frame renamed: the names the game asks for are in no atlas.
                std::string s = good;
                for (size_t at = 0; (at = s.find("<key>", at)) != std::string::npos; at += 5)
                    if (s.compare(at + 5, 4, "x</k") && s.compare(at + 5, 4, "y</k") &&
                        s.compare(at + 5, 4, "w</k") && s.compare(at + 5, 4, "h</k") &&
                        s.compare(at + 5, 7, "texture") && s.compare(at + 5, 6, "frames"))
                        s.insert(at + 5, "renamed_");
                return s;
            }
            switch (row.content) {
                case Content::Plist:  // well formed, the wrong shape: strings everywhere
                    return std::string(
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>1</string>"
                        "<integer>2</integer><dict><key>image</key><integer>3</integer></dict>"
                        "</array></plist>");
                case Content::Json:
                    return std::string(R"({"format": 7, "armatures": {"name": []}})");
                case Content::Binary:  // a good file of another kind
                    return std::string(
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
            }
            break;
        case Form::Escaping: {
            if (!row.nameInside) return std::nullopt;
            std::string s = good;
            size_t at = s.find(row.nameInside);
            if (at == std::string::npos) return std::nullopt;
            s.replace(at, std::strlen(row.nameInside), escape);
            return s;
        }
    }
    return std::nullopt;
}

class ReliabilityBadAssets : public ShadowTest, public ::testing::WithParamInterface<Row> {
  protected:
    void usePackRoot() override {}

    // Builds the row's scene on the damaged pack and plays it as far as the row says.
    void play(const Row& row) {
        if (h) h.reset();
        sound_.reset();
        Global::resetForNewProcess();
        px::HarnessOptions o;
        o.clock = 1503043061;
        if (std::string(row.kind) == "sound") {
            sound_ = std::make_unique<px::SdlAudio>("dummy");
            o.audio = sound_.get();
            o.audio2 = sound_.get();
        }
        boot(o);
        // A damaged picture decoded at once, as a window does, so that damage past its header
        // shows (the null renderer would read only the header).
        if (std::string(row.file).ends_with(".png"))
            px::TextureCache::setPixelPolicy(px::PixelPolicy::Decode);
        const std::string scene = row.scene;
        if (scene == "ShadowScene") {
            start(ShadowScene::createScene(0));
            game = layerAs<ShadowScene>();
        } else if (scene == "PopcornScene") {
            start(PopcornScene::createScene());
        } else if (scene == "MapScene1") {
            start(MapScene1::createScene());
        } else if (scene == "MapScene2") {
            start(MapScene2::createScene());
        } else {
            start(JigsawScene::createScene(1));
        }
        h->advance(3.0);
        if (row.reach == Reach::OpenAlbumAndTapACard) h->store().setBool("card_1", true);
        const float w = h->director().getVisibleSize().width;
        switch (row.reach) {
            case Reach::Build:
                break;
            case Reach::DropOnePiece:
                if (game->isTouchReady && !game->stripPieces.empty())
                    dropAt(game->stripPieces.begin()->first, {0, 0});
                h->advance(1.0);
                break;
            case Reach::WinShadow:
                if (game->isTouchReady) placeAll();
                h->advance(kToVideo + 3.0 + 4.5);
                break;
            case Reach::OpenAlbumAndTapACard: {
                h->advance(4.0);          // the game's spoken intro
                h->tap({w - 100, 1200});  // the card button
                h->advance(2.0);
                auto* album =
                    dynamic_cast<CardListScene*>(h->layer()->getChildByTag(CardListScene::kTag));
                ASSERT_NE(album, nullptr) << "the card button opened no album";
                px::Node* c = album->cardScroll->getInnerContainer()->getChildByTag(1);
                ASSERT_NE(c, nullptr);
                album->cardScroll->setContentOffset({0, 640 - c->getPositionY()});
                h->tap(
                    album->cardScroll->getInnerContainer()->convertToWorldSpace(c->getPosition()));
                h->advance(2.0);
                break;
            }
        }
    }
    void TearDown() override {
        ShadowTest::TearDown();
        sound_.reset();
    }

    std::unique_ptr<px::SdlAudio> sound_;
};

TEST_P(ReliabilityBadAssets, IsNamedInTheLogAndTheSceneGoesOnAndCanBeLeft) {
    const Row& row = GetParam();
    const fs::path pack = generatedPack();
    const std::string good = readWhole(pack / row.file);
    ASSERT_FALSE(good.empty()) << row.file << " is not in the pack";
    const std::string base = row.logName ? row.logName : fs::path(row.file).filename().string();
    int cases = 0;
    for (Form form : kAllForms) {
        auto bytes = damage(row, form, good);
        if (!bytes) continue;
        SCOPED_TRACE(std::string(row.kind) + ", " + formName(form));
        px::testing::TempAssets copy;
        const fs::path file = overlay(pack, copy.root(), row.file);
        if (form != Form::Missing) {
            std::ofstream out(file, std::ios::binary);
            out.write(bytes->data(), std::streamsize(bytes->size()));
        }
        px::FileSystem::setAssetRoot(copy.root().string());
        px::ScopedPixelPolicy restore(px::TextureCache::pixelPolicy());
        play(row);
        if (HasFatalFailure()) return;
        ASSERT_NE(h->layer(), nullptr) << "no scene runs";
        const std::string before = h->layer()->typeName();
        size_t naming = 0;
        std::set<std::string> distinct;
        for (const std::string& line : h->logLines())
            if (line.find(base) != std::string::npos ||
                line.find("etc/hostname") != std::string::npos) {
                ++naming;
                distinct.insert(line);
            }
        std::string all;
        for (const std::string& line : h->logLines()) all += "  " + line + "\n";
        // One line for each fault, said once: never the same line again (every frame, say).
        EXPECT_EQ(distinct.size(), naming) << "a line about " << base << " repeats:\n" << all;
        EXPECT_GE(naming, 1u) << "no log line names " << base << "; the log:\n" << all;
        EXPECT_LE(naming, row.maxLines) << "one fault, too many lines about " << base << ":\n"
                                        << all;
        // A cut clip or sound plays up to the cut; the line says it is cut.
        const bool media = std::string(row.kind) == "video" || std::string(row.kind) == "sound";
        if (form == Form::Truncated && media) {
            EXPECT_NE(all.find("cut short"), std::string::npos) << all;
        }
        // The back button (pressed image at (100, H - 80)) leaves the scene; an open album
        // is closed by its own back button first.
        h->clearLog();
        if (h->layer()->getChildByTag(CardListScene::kTag)) {
            h->tap({100, 1200});
            h->advance(1.0);
        }
        h->tap({100, 1200});
        h->advance(1.5);
        ASSERT_NE(h->layer(), nullptr);
        EXPECT_NE(h->layer()->typeName(), before) << "the back button did not leave " << before;
        h.reset();
        sound_.reset();
        ++cases;
    }
    std::printf("%s: %d damaged cases\n", row.kind, cases);
}

INSTANTIATE_TEST_SUITE_P(Pack, ReliabilityBadAssets, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string n;
                             for (char c : std::string(info.param.kind))
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
}  // namespace pebblox_test
