// The shadow game: the drop square, the pull that starts a drag, the spring-back, the strip
// closing up, the intro scroll, the last piece, the buttons, every theme to its card, and
// damaged theme data.
#include <fstream>

#include "app/global.h"
#include "cards/card_list_scene.h"
#include "engine/resources/plist.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "tests/engine/resources/test_support.h"
#include "tests/games/shadow_fixture.h"

namespace pebblox_test {
namespace {

// Plays the shadow game through the harness and checks the layer's state, the sounds, the log, the
// stored cards and the scene on show. A typical test goes open, waitReady, then dropAt or
// placeAll; the order matters because pieces can't be picked until the first leg of the intro
// scroll ends. Only the first open in a test boots the game and later ones replace the scene, so
// sounds, log lines and cards pile up within a test, and counts are taken as differences or after
// clearing the log. The damaged-data tests put a tree of links in place of the asset root before
// booting, then change one data file or the video folder.
const std::string kRight = "res/game_shadow/audio/right.mp3";
const std::string kWrong = "res/game_shadow/audio/wrong.mp3";
const std::string kCelebrate = "res/game_shadow/audio/celebrate.mp3";
const std::string kFlashSound = "res/public/audio/picture.mp3";

// One drop: the offset from the shadow's centre that dropAt aims for, and whether it must count as
// a match.
struct DropCase {
    float dx, dy;
    bool correct;
};

// The copy's centre against the shadow's, game-layer units; the difference is truncated
// toward zero, so anything short of 100 on both axes counts.
TEST_F(ShadowTest, DropCountsInsideASquareOf99AfterTruncation) {
    // 99.9 truncates to 99 and counts, while 100 stays 100 and does not. The corner 99, 99 lies
    // about 140 from the centre and still counts, so the area is a square and not a circle; 99,
    // -100 fails on y alone.
    const DropCase cases[] = {
        {99, 0, true},    {-99, 0, true},    {0, 99, true},     {0, -99, true},
        {99.9f, 0, true}, {-99.9f, 0, true}, {0, 99.9f, true},  {0, -99.9f, true},
        {100, 0, false},  {-100, 0, false},  {0, 100, false},   {0, -100, false},
        {99, 99, true},   {-99, -99, true},  {99, -100, false}, {-100, 99, false},
    };
    // Boots the harness, which the loop needs before it can replace scenes itself.
    open(0);
    for (const DropCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.dx << ", " << c.dy);
        // Each case gets a fresh scene, because a correct drop takes piece 2 out of the strip for
        // good.
        h->director().replaceScene(ShadowScene::createScene(0));
        h->frames(1);
        // Until this runs, game still points at the layer of the replaced scene.
        game = layerAs<ShadowScene>();
        waitReady();
        // Sounds of earlier cases stay in the record, so only the growth during this drop is
        // compared.
        const size_t rights = effectCount(kRight), wrongs = effectCount(kWrong);
        dropAt(2, {c.dx, c.dy});
        EXPECT_EQ(game->matchedCount, c.correct ? 1 : 0);
        // A wrongly dropped piece keeps its entry in stripPieces even while its copy is still on
        // the way back.
        EXPECT_EQ(game->stripPieces.count(2), c.correct ? 0u : 1u);
        EXPECT_EQ(effectCount(kRight) - rights, c.correct ? 1u : 0u);
        EXPECT_EQ(effectCount(kWrong) - wrongs, c.correct ? 0u : 1u);
        if (c.correct) {
            // A match shows the placed piece by giving the shadow's own sprite a new frame, so the
            // dragged copy has no further use and must be gone.
            EXPECT_EQ(shadow(2)->getSpriteFrame()->name(), "planetarium_big_2.png");
            EXPECT_EQ(dragCopy(2), nullptr);
        }
    }
}

// One finger move from the press point, in world units, and whether it must start a drag.
struct PullCase {
    float dx, dy;
    bool drags;
};

TEST_F(ShadowTest, OnlyAPullOfMoreThan100ToTheLeftStartsADrag) {
    // The limit is strict and is not truncated as the drop's is: -100 does nothing, -100.5 already
    // drags. Vertical distance doesn't help, as -100, 300 shows, and neither does a long move to
    // the right.
    const PullCase cases[] = {
        {-100, 0, false}, {-101, 0, true}, {-100, 300, false},   {0, 300, false},
        {0, -300, false}, {300, 0, false}, {-100.5f, -40, true},
    };
    // A single scene serves the whole table, so each case has to leave piece 3 back in the strip
    // for the next one.
    open(1);
    waitReady();
    for (const PullCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "move " << c.dx << ", " << c.dy);
        const px::Vec2 from = reachPiece(3);
        h->press(from);
        h->frames(1);
        h->move({from.x + c.dx, from.y + c.dy});
        h->frames(1);
        EXPECT_EQ(game->isDragging, c.drags);
        EXPECT_EQ(dragCopy(3) != nullptr, c.drags);
        // During a drag the copy stands in for the piece, which is hidden but not removed, and the
        // strip stops taking touches so that it can't scroll under the finger.
        EXPECT_EQ(game->stripPieces.at(3)->isVisible(), !c.drags);
        EXPECT_EQ(game->pieceStrip->isTouchEnabled(), !c.drags);
        // Lift it far from its shadow; a drag springs back.
        h->release({from.x + c.dx, from.y + c.dy});
        // Long enough for the spring-back to end; the next press would otherwise meet a layer that
        // isn't ready for touches.
        h->advance(0.6);
        EXPECT_FALSE(game->isDragging);
        // The spring-back clears the selection, but a press that never became a drag leaves piece
        // 3 selected.
        EXPECT_EQ(game->selectedPiece, c.drags ? 0 : 3);
        // Clears what a press without a drag leaves behind, so that the next case starts from the
        // same state.
        game->selectedPiece = 0;
    }
}

// Follows one wrong drop from the pull to the end of the spring-back: the strip's slots are
// restored at once, while touch, selection and the hidden piece come back only when the copy has
// gone.
TEST_F(ShadowTest, AWrongDropSpringsBackElasticallyAndRestoresTheStrip) {
    open(1);  // four pieces
    waitReady();
    // Slots count from the bottom of the strip, so pieces 1 and 2 lie below 3 and are the ones
    // that shift when it is lifted.
    const float slot1 = game->stripPieces.at(1)->getPositionY();
    const float slot2 = game->stripPieces.at(2)->getPositionY();
    const px::Vec2 from = reachPiece(3);
    h->press(from);
    h->frames(1);
    // 120 to the left is past the limit of 100, so the drag begins at exactly this point, which
    // the spring-back's end is later measured from.
    const px::Vec2 start{from.x - 120, from.y};
    h->move(start);
    h->frames(1);
    // Pieces below 3 moved up one slot to close the gap.
    EXPECT_FLOAT_EQ(game->stripPieces.at(1)->getPositionY(), slot1 + 299);
    EXPECT_FLOAT_EQ(game->stripPieces.at(2)->getPositionY(), slot2 + 299);
    const px::Vec2 away{200, 200};
    h->move(away);
    h->frames(1);
    h->release(away);
    h->frames(1);
    EXPECT_EQ(effectCount(kWrong), 1u);
    // No other piece can be picked while the copy flies back.
    EXPECT_FALSE(game->isTouchReady);
    EXPECT_FLOAT_EQ(game->stripPieces.at(1)->getPositionY(), slot1);

    // The copy flies to 100 units right of where the drag began, not to the press point. With the
    // pull of 120 used here, that is about 20 short of it in world units when the layer isn't
    // scaled.
    const px::Vec2 target = game->gameLayer->convertToNodeSpace(start) + px::Vec2{100, 0};
    // Starts below any real position, so the first frame sets it.
    float maxX = -1e9f;
    px::Vec2 last;
    // The copy is removed when its flight ends, which ends the loop; last then holds the position
    // one frame before removal, hence the tolerance of 2 below. The time limit turns a copy that
    // never goes into a failure instead of a hang.
    while (px::Node* copy = dragCopy(3)) {
        last = copy->getPosition();
        maxX = std::max(maxX, last.x);
        h->frames(1);
        ASSERT_LT(h->time(), 30.0);
    }
    EXPECT_GT(maxX, target.x + 1) << "the elastic ease overshoots its end";
    EXPECT_NEAR(last.x, target.x, 2.0f);
    EXPECT_NEAR(last.y, target.y, 2.0f);
    EXPECT_TRUE(game->isTouchReady);
    EXPECT_TRUE(game->stripPieces.at(3)->isVisible());
    EXPECT_EQ(game->selectedPiece, 0);
    EXPECT_FALSE(game->isDragging);
    EXPECT_TRUE(game->pieceStrip->isTouchEnabled());
}

TEST_F(ShadowTest, TheStripClosesUpAfterACorrectDrop) {
    open(1);  // singer: four pieces
    waitReady();
    dropAt(3, {0, 0});
    ASSERT_EQ(game->matchedCount, 1);
    // A match shortens the strip's content by one slot of 299, from four slots to three.
    EXPECT_EQ(game->pieceStrip->getInnerContainerSize().height, 3 * 299.0f);
    EXPECT_EQ(game->pieceStrip->getInnerContainer()->getChildByTag(3), nullptr);
    // The remaining pieces are laid out again from the bottom in number order. With a height of
    // 299 their centres come to 149.5, 448.5 and 747.5, so piece 4 moves into the third slot.
    const int left[] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) {
        px::Sprite* piece = game->stripPieces.at(left[k]);
        const float ph = piece->getContentSize().height;
        EXPECT_FLOAT_EQ(piece->getPositionY(), ph * float(k + 1) - ph / 2) << left[k];
        EXPECT_FLOAT_EQ(piece->getPositionX(), 150);
    }
    // The placed shadow pulses to 1.2 in 0.2 s and settles at 1.0 0.1 s later.
    float most = 0;
    // 24 frames are 0.4 s, enough for the whole pulse of 0.3 s, so the scale after the loop is the
    // settled one.
    for (int i = 0; i < 24; ++i) {
        h->frames(1);
        most = std::max(most, shadow(3)->getScale());
    }
    EXPECT_NEAR(most, 1.2f, 0.001f);
    EXPECT_FLOAT_EQ(shadow(3)->getScale(), 1.0f);
}

// A theme, its number of pieces and the expected length of one leg of its intro scroll.
struct IntroCase {
    int theme;
    int pieces;
    double seconds;
};

// The intro scroll runs from the starting offset to 0 and back. Touch comes on after the first
// leg, so the way back runs while the child may already pick.
TEST_F(ShadowTest, IntroScrollTakesOneSecondEachWayBelowFivePiecesAndTwoFromFive) {
    const IntroCase cases[] = {{1, 4, 1.0}, {9, 5, 2.0}, {0, 3, 1.0}};
    for (const IntroCase& c : cases) {
        SCOPED_TRACE(c.theme);
        open(c.theme);
        ASSERT_EQ(game->pieceCount(), c.pieces);
        px::WidgetScrollView* strip = game->pieceStrip;
        const float top = strip->getContentOffset().y;
        // The view is 750 high and a slot 299, so four pieces start at 750 - 1196 = -446, five at
        // -745 and three at -147.
        EXPECT_FLOAT_EQ(top, 750 - 299.0f * float(c.pieces));
        // The distance covered in one frame, used as tolerance: 446 / 60 is about 7.4 units for
        // four pieces, 745 / 120 about 6.2 for five.
        const float perFrame = std::abs(top) / float(60 * c.seconds);  // constant speed
        // open has already run a frame on the new scene, so the scroll began one frame before now.
        const double built = h->time() - 1.0 / 60;
        h->advance(c.seconds / 2);
        EXPECT_NEAR(strip->getContentOffset().y, top / 2, 1.5f * perFrame);
        // The bound of 5 s keeps a strip that never becomes ready from looping for ever.
        while (!game->isTouchReady && h->time() < built + 5) {
            EXPECT_FALSE(strip->isTouchEnabled());
            h->frames(1);
        }
        EXPECT_NEAR(h->time() - built, c.seconds, 1.5 / 60);
        EXPECT_TRUE(strip->isTouchEnabled());
        EXPECT_NEAR(strip->getContentOffset().y, 0, 1.5f * perFrame);
        // From here the strip is on its way back: half a leg later it is at the midpoint again,
        // and after a full leg at its starting offset.
        h->advance(c.seconds / 2);
        EXPECT_NEAR(strip->getContentOffset().y, top / 2, 1.5f * perFrame);
        h->advance(c.seconds / 2);
        EXPECT_NEAR(strip->getContentOffset().y, top, 1.5f * perFrame);
    }
}

TEST_F(ShadowTest, TheLastPiecePlaysRightAndCelebrateTogetherAndTheFlashFollows2sLater) {
    open(0);
    waitReady();
    dropAt(1, {0, 0});
    // Lets the pulse of the placed piece finish before the next drop, as placeAll does with 0.35
    // s.
    h->advance(0.4);
    dropAt(2, {0, 0});
    h->advance(0.4);
    EXPECT_EQ(effectCount(kCelebrate), 0u);
    dropAt(3, {0, 0});
    std::vector<std::string> all = effects();
    ASSERT_GE(all.size(), 2u);
    // The match sound comes first and the celebration directly after it, with nothing between them
    // or following.
    EXPECT_EQ(all[all.size() - 2], kRight);
    EXPECT_EQ(all.back(), kCelebrate);
    EXPECT_FALSE(game->isTouchReady);
    // dropAt has already run one frame after the release, so this stops one frame short of 2.0 s;
    // the two frames after it step just past the mark.
    h->advance(kToFlash - 2.0 / 60);
    EXPECT_EQ(effectCount(kFlashSound), 0u);
    h->advance(2.0 / 60);
    EXPECT_EQ(effectCount(kFlashSound), 1u);
}

TEST_F(ShadowTest, BackReturnsToTheThemesMapWithTheReturnEntry) {
    // 7 and 8 sit on either side of the split between the two maps; 0 and 18 are the first and
    // last themes.
    const struct {
        int theme;
        const char* map;
    } cases[] = {{0, "MapScene1"}, {7, "MapScene1"}, {8, "MapScene2"}, {18, "MapScene2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        // Set to the other value first, so that ENTER_RETURN below can only come from the back
        // button.
        Global::getInstance()->setMapEnterType(ENTER_NEW);
        open(c.theme);
        // This tap comes too early and must be ignored; the same tap half a second later must
        // work.
        h->tap({100, 1200});
        h->frames(2);
        EXPECT_EQ(h->layer()->typeName(), "ShadowScene") << "menu is not ready for 0.5 s";
        h->advance(0.5);
        h->tap({100, 1200});
        h->frames(2);
        ASSERT_NE(h->layer(), nullptr);
        EXPECT_EQ(h->layer()->typeName(), c.map);
        EXPECT_EQ(Global::getInstance()->getMapEnterType(), ENTER_RETURN);
    }
}

TEST_F(ShadowTest, VisitKeysAreWrittenAtBuildAndMusicByHalf) {
    open(1);
    EXPECT_TRUE(cards::isThemeVisited(1));
    EXPECT_FALSE(cards::isThemeVisited(2));
    open(2);
    open(4);
    // The keys carry card numbers, not theme numbers: theme 1 writes game_2, but theme 4 writes
    // game_6.
    EXPECT_TRUE(h->store().getBool("game_2"));
    EXPECT_TRUE(h->store().getBool("game_3"));
    EXPECT_TRUE(h->store().getBool("game_6"));
    EXPECT_EQ(h->audio().currentMusic(), "res/game_shadow/audio/bgMusic1.mp3");
    open(12);
    EXPECT_EQ(h->audio().currentMusic(), "res/game_shadow/audio/bgMusic2.mp3");
    // Each matching call overwrites the flag, so it is the last volume set that must be right.
    bool music = false, effects = false;
    for (const px::AudioCall& c : h->audio().calls()) {
        if (c.op == "setBackgroundMusicVolume") music = c.args == std::vector<float>{1.0f};
        if (c.op == "setEffectsVolume") effects = c.args == std::vector<float>{0.8f};
    }
    EXPECT_TRUE(music);
    EXPECT_TRUE(effects);
}

TEST_F(ShadowTest, CardButtonOpensTheAlbumDuringPlayAndPlayGoesOnAfterIt) {
    open(0);
    waitReady();
    dropAt(1, {0, 0});
    h->advance(0.4);
    h->tap({1820, 1200});
    h->frames(1);
    // The album is a child of the game layer and not a scene of its own, so the game stays in
    // place under it and game remains valid.
    auto* album = dynamic_cast<CardListScene*>(game->getChildByTag(CardListScene::kTag));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->albumMode, 3);
    EXPECT_EQ(album->getLocalZOrder(), CardListScene::kZ);
    EXPECT_EQ(hostCalls("umCountEvent").size(), 1u);
    EXPECT_FALSE(game->isMenuReady);
    // Pieces under the album stay still.
    const px::Vec2 from = reachPiece(2);
    // A pull of 300 would start a drag at once if the touch reached the strip.
    h->press(from);
    h->move({from.x - 300, from.y});
    h->frames(1);
    EXPECT_FALSE(game->isDragging);
    h->release({from.x - 300, from.y});
    // The game's own back button is at the same point, so this also shows that the album on top
    // takes the tap.
    h->tap({100, 1200});  // the album's back button
    h->frames(2);
    EXPECT_EQ(game->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_TRUE(game->isMenuReady);
    // Piece 1 was placed before the album opened; a count of 2 after this drop shows that progress
    // was kept.
    dropAt(2, {0, 0});
    EXPECT_EQ(game->matchedCount, 2);
}

// Every theme, played to the end of its reward: its card and only its card is collected,
// and the award records the theme's card id.
TEST_F(ShadowTest, EveryThemePlaysToItsCard) {
    for (int t = 0; t < cards::kThemeCount; ++t) {
        SCOPED_TRACE(t);
        open(t);
        waitReady();
        // Dereferenced without a check, so each theme below kThemeCount needs a card.
        const int card = *cards::cardForTheme(t);
        // Cards stay collected from one theme to the next, so two themes sharing a card would fail
        // here.
        EXPECT_FALSE(cards::isCardCollected(card));
        placeAll();
        EXPECT_EQ(game->matchedCount, game->pieceCount());
        // 13 s after the last drop: 5.5 to the video, 3.0 for a clip of 2.5, and 4.5 for an award
        // that takes about 4 until the replay button shows.
        h->advance(kToVideo + 3.0 + 4.5);
        EXPECT_TRUE(cards::isCardCollected(card));
        EXPECT_EQ(Global::getInstance()->getCardNumId(), card);
        EXPECT_TRUE(game->isMenuReady);
        EXPECT_TRUE(game->getChildByTag(ShadowScene::kReplayMenuTag)->isVisible());
        // Lower cards were already won by earlier themes, so only higher ones can show a card
        // written by mistake.
        for (int other = card + 1; other <= cards::kCardCount; ++other) {
            EXPECT_FALSE(cards::isCardCollected(other)) << other;
        }
    }
    EXPECT_FALSE(cards::isCardCollected(cards::kPopcornCard));
    // The log covers the whole run, so a single complaint from one theme fails the test.
    for (const std::string& line : h->logLines()) {
        for (const char* fault : {"not found", "not read", "ShadowScene:", "refused"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }
}

TEST_F(ShadowTest, Themes4And18WriteCards6And20) {
    for (auto [t, key] : {std::pair{4, "card_6"}, std::pair{18, "card_20"}}) {
        open(t);
        waitReady();
        placeAll();
        h->advance(kToVideo + 3.0 + 4.5);
        EXPECT_TRUE(h->store().getBool(key)) << key;
    }
    // Both themes ran against one store, so a total of 2 rules out a write under a neighbouring
    // number as well.
    int written = 0;
    for (int n = 1; n <= cards::kCardCount; ++n) written += h->store().getBool(*cards::cardKey(n));
    EXPECT_EQ(written, 2);
}

// --- damaged theme data --------------------------------------------------------------------

// A copy of the pack whose shadow image folder is made of links to the pack's files, so a
// test can replace one data file.
class DamagedShadowTest : public ShadowTest {
  protected:
    // SetUp calls this before the game boots. game_shadow is left out of the folder links and
    // built by hand, with its image folder a real directory of single file links, because a file
    // can't be replaced inside a linked folder without changing the pack itself.
    void usePackRoot() override {
        namespace fs = std::filesystem;
        const fs::path pack = generatedPack();
        root = std::make_unique<px::testing::TempAssets>();
        fs::create_directories(root->root() / "res");
        for (const auto& e : fs::directory_iterator(pack / "res")) {
            if (e.path().filename() == "game_shadow") continue;
            fs::create_directory_symlink(e.path(), root->root() / "res" / e.path().filename());
        }
        fs::create_directories(root->root() / "res/game_shadow/image");
        for (const char* d : {"audio", "video"})
            fs::create_directory_symlink(pack / "res/game_shadow" / d,
                                         root->root() / "res/game_shadow" / d);
        for (const auto& e : fs::directory_iterator(pack / "res/game_shadow/image"))
            fs::create_symlink(e.path(),
                               root->root() / "res/game_shadow/image" / e.path().filename());
        px::FileSystem::setAssetRoot(root->root().string());
        // Read through the new root while the links still lead to the undamaged files.
        themes = px::readPlistDict("res/game_shadow/image/yingzi_Plist.plist");
    }

    // Replaces a data file of the shadow image folder.
    void replace(const std::string& name, const std::string& content) {
        const auto path = root->root() / "res/game_shadow/image" / name;
        // The link has to go first: writing through it would overwrite the file in the generated
        // pack, which other tests use.
        std::filesystem::remove(path);
        std::ofstream(path) << content;
    }

    // Counts log lines that contain both texts. An empty text is found in every line, so passing
    // "" for b leaves a as the only condition.
    size_t linesWith(const std::string& a, const std::string& b) const {
        size_t n = 0;
        for (const std::string& line : h->logLines())
            n += line.find(a) != std::string::npos && line.find(b) != std::string::npos;
        return n;
    }

    std::unique_ptr<px::testing::TempAssets> root;
    // The undamaged theme data; each case copies it and damages the copy, so damage doesn't add
    // up.
    px::ValueMap themes;
};

// A plist document from a value tree.
std::string plistOf(const px::Value& v);

// Writes one value as a plist element and calls itself for the members of arrays and dictionaries.
// A value of a type not listed becomes an empty string element.
std::string plistBody(const px::Value& v) {
    switch (v.type()) {
        case px::Value::Type::Bool:
            return v.asBool() ? "<true/>" : "<false/>";
        case px::Value::Type::Integer:
            return "<integer>" + std::to_string(v.asInt64()) + "</integer>";
        case px::Value::Type::Real:
            return "<real>" + std::to_string(v.asDouble()) + "</real>";
        case px::Value::Type::String:
            return "<string>" + v.asString() + "</string>";
        case px::Value::Type::Array: {
            std::string s = "<array>";
            for (const px::Value& e : v.asArray()) s += plistBody(e);
            return s + "</array>";
        }
        case px::Value::Type::Dict: {
            std::string s = "<dict>";
            for (const auto& [k, e] : v.asDict()) s += "<key>" + k + "</key>" + plistBody(e);
            return s + "</dict>";
        }
        default:
            return "<string/>";
    }
}
// Wraps the tree in the header and the plist element, giving a complete document that can stand in
// for a data file.
std::string plistOf(const px::Value& v) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)" + plistBody(v) +
           "</plist>";
}

// One way to damage the theme data, and what the game must make of it.
struct Damage {
    const char* name;
    // Changes the theme data's root dictionary.
    std::function<void(px::ValueMap&)> change;
    // How many pieces the game still offers; 0 means there is nothing to play and only the back
    // button is tried.
    int piecesInPlay;
    const char* file;    // the file the one log line names
    const char* logged;  // and a word of what it says is wrong
};

// Returns the theme's dictionary inside root itself, not a copy, so changes land in the data to be
// written. The theme must be present, since the result of find is not checked.
px::ValueMap& planetarium(px::ValueMap& root) {
    return *const_cast<px::Value*>(root.find("planetarium"))->dictPtr();
}

TEST_F(DamagedShadowTest, DamagedThemeDataIsOneLineAndWhatCanBePlayedStillEnds) {
    const Damage cases[] = {
        {"theme missing", [](px::ValueMap& root) { root.erase("planetarium"); }, 0,
         "yingzi_Plist.plist", "has no dictionary"},
        {"more shadows than pieces",
         [](px::ValueMap& root) {
             // small is a copy, so the shortened array has to be set back. The theme has three
             // shadows, and the two pieces left decide how many are played.
             px::ValueVector small = planetarium(root).getArray("small");
             small.pop_back();
             planetarium(root).set("small", small);
         },
         2, "yingzi_Plist.plist", "2 small pieces"},
        {"eleven pieces",
         [](px::ValueMap& root) {
             px::ValueMap& e = planetarium(root);
             px::ValueVector kuang = e.getArray("kuang"), small = e.getArray("small");
             // Adds entries up to 11, each a copy of the first with its own position as tag (4, 5
             // and so on), so that the number of pieces is the only thing wrong.
             while (kuang.size() < 11) {
                 px::ValueMap k = kuang[0].asDict();
                 k.set("tag", int(kuang.size() + 1));
                 kuang.push_back(k);
                 small.push_back(small[0]);
             }
             e.set("kuang", kuang);
             e.set("small", small);
         },
         10, "yingzi_Plist.plist", "more than 10"},
        {"shadow tag not its number",
         [](px::ValueMap& root) {
             px::ValueVector kuang = planetarium(root).getArray("kuang");
             // The second shadow should have tag 2. All three pieces must still be playable, and
             // dropAt looks the shadow up by its number, so the game has to go by position here.
             kuang[1].dictPtr()->set("tag", 7);
             planetarium(root).set("kuang", kuang);
         },
         3, "yingzi_Plist.plist", "has tag 7"},
        {"missing frame",
         [](px::ValueMap& root) {
             px::ValueVector kuang = planetarium(root).getArray("kuang");
             // The theme data stays well formed; the name is missing from the sprite sheet, so the
             // log line must name that file instead.
             kuang[0].dictPtr()->set("image", "planetarium_nothing.png");
             planetarium(root).set("kuang", kuang);
         },
         3, "planetariumPlist.plist", "planetarium_nothing.png"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        px::ValueMap root = themes;
        c.change(root);
        replace("yingzi_Plist.plist", plistOf(root));
        // There is no harness before the first case; later cases need the log emptied, as the
        // counts below expect exactly one line.
        if (h) h->clearLog();
        open(0);
        EXPECT_EQ(linesWith(c.file, c.logged), 1u);
        // With an empty second text this counts every line of the scene, so damage reported twice
        // or followed by another complaint fails.
        EXPECT_EQ(linesWith("ShadowScene:", ""), 1u);
        EXPECT_EQ(game->pieceCount(), c.piecesInPlay);
        if (c.piecesInPlay > 0) {
            waitReady();
            placeAll();
            EXPECT_EQ(game->matchedCount, c.piecesInPlay);
            // The strip goes 0.9 s after the flash starts; 0.05 s more makes sure it has gone.
            h->advance(kToFlash + 0.95);
            EXPECT_EQ(game->pieceStrip, nullptr) << "the flash has come and gone";
            // The time already run is subtracted, so the total from the last drop is again 13 s.
            h->advance(kToVideo - kToFlash - 0.95 + 3.0 + 4.5);  // the award is over
        } else {
            // The back button is off for the first half second even when there is nothing to play.
            h->advance(0.6);
        }
        h->tap({100, 1200});
        h->frames(2);
        EXPECT_EQ(h->layer()->typeName(), "MapScene1");
    }
}

// Without an entry in the id table the award falls back to the theme's card number, 6 for theme 4,
// and logs one line; the card itself is written as usual.
TEST_F(DamagedShadowTest, AThemeMissingFromTheCardIdsRecordsItsCardNumber) {
    px::ValueMap ids = px::readPlistDict("res/game_shadow/image/curCardIdPlist.plist");
    ids.erase("seesaw");
    replace("curCardIdPlist.plist", plistOf(px::Value(ids)));
    open(4);
    waitReady();
    placeAll();
    h->advance(kToVideo + 3.0 + 4.5);
    EXPECT_EQ(linesWith("curCardIdPlist.plist", "seesaw"), 1u);
    EXPECT_EQ(Global::getInstance()->getCardNumId(), 6);
    EXPECT_TRUE(cards::isCardCollected(6));
}

// A missing video ends as a finished one: the award follows and the card is written.
TEST_F(DamagedShadowTest, AMissingVideoEndsAsAFinishedOne) {
    namespace fs = std::filesystem;
    // The video folder is a link to the pack's, so remove takes away only the link. A real folder
    // then gets links to every clip but one, which leaves the pack untouched.
    const fs::path videos = root->root() / "res/game_shadow/video";
    fs::remove(videos);
    fs::create_directory(videos);
    for (const auto& e : fs::directory_iterator(generatedPack() / "res/game_shadow/video"))
        if (e.path().filename() != "planetarium.mp4")
            fs::create_symlink(e.path(), videos / e.path().filename());
    open(0);
    waitReady();
    placeAll();
    // Just past the moment the video would start: the missing clip must already have been logged
    // and the award begun, without waiting for a clip's length.
    h->advance(kToVideo + 0.1);
    EXPECT_EQ(linesWith("planetarium.mp4", ""), 1u);
    EXPECT_FALSE(game->isMenuReady) << "the award has the buttons";
    h->advance(4.5);
    EXPECT_TRUE(cards::isCardCollected(1));
    EXPECT_TRUE(game->isMenuReady);
    EXPECT_TRUE(game->getChildByTag(ShadowScene::kReplayMenuTag)->isVisible());
    // The replay takes the same path through the missing clip, but the card is already won, so the
    // sequence goes straight back to rest.
    h->tap({1920.0f / 2, 640});  // replay: ends at once again, with no second award
    h->advance(0.5);
    EXPECT_TRUE(game->getChildByTag(ShadowScene::kReplayMenuTag)->isVisible());
    EXPECT_EQ(effectCount("res/public/audio/shouji.mp3"), 1u);
    h->tap({100, 1200});
    h->frames(2);
    EXPECT_EQ(h->layer()->typeName(), "MapScene1");
}

TEST_F(ShadowTest, AThemeOutsideTheTableShowsNoPiecesAndBackStillWorks) {
    // 19 is the first number past the table and -1 the last before it. The way back still depends
    // on which side the number lies, so the two lead to different maps.
    for (auto [t, map] : {std::pair{19, "MapScene2"}, std::pair{-1, "MapScene1"}}) {
        SCOPED_TRACE(t);
        if (h) h->clearLog();
        open(t);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->pieceCount(), 0);
        // The whole log may hold only this one line, which on the first pass includes what booting
        // writes.
        EXPECT_EQ(h->logLines().size(), 1u) << (h->logLines().empty() ? "" : h->logLines()[0]);
        h->advance(1.5);
        h->tap({100, 1200});
        h->frames(2);
        EXPECT_EQ(h->layer()->typeName(), map);
    }
}

}  // namespace
}  // namespace pebblox_test
