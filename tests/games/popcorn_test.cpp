// The popcorn game against the generated asset pack, driven through the harness: taps on the
// pieces found in the scene graph, the hint cycle, landings, the bar, the finale, the buttons
// and a whole game to its card. Skipped when the build has not generated the pack.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/global.h"
#include "cards/card_list_scene.h"
#include "engine/director/director.h"
#include "engine/platform/random.h"
#include "engine/resources/file_system.h"
#include "games/popcorn_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {
namespace {

const std::string kPopRock = "res/game_popcorn/audio/popRock.mp3";
const std::string kProgress = "res/game_popcorn/audio/progress.mp3";
const std::string kTongRock = "res/game_popcorn/audio/tongRock.mp3";
const std::string kAward = "res/public/audio/shouji.mp3";
const std::string kClick = "res/public/audio/a7back.mp3";

// Intro: voice wait, then the mascot slides out in 0.2 s (English is the default language).
constexpr double kEnglishIntro = 3.0 + 0.2;

class PopcornTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        const char* build = std::getenv("PEBBLOX_BUILD_DIR");
        std::filesystem::path pack =
            (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
        if (!std::filesystem::exists(pack / "res/game_popcorn")) {
            GTEST_SKIP() << "no generated asset pack in " << pack;
        }
        px::FileSystem::setAssetRoot(pack.string());
    }

    // Boots a frame of the given size and starts the game.
    PopcornScene* open(int width = 1920, int height = 1280) {
        if (!h) {
            px::HarnessOptions o;
            o.frameWidth = width;
            o.frameHeight = height;
            boot(o);
            start(PopcornScene::createScene());
        } else {
            h->director().replaceScene(PopcornScene::createScene());
            h->frames(1);
        }
        game = layerAs<PopcornScene>();
        return game;
    }

    // Pieces are the layer's sprites showing a frame "pop1.png", "pop2.png" or "pop3.png".
    std::vector<px::Sprite*> piecesInScene() const {
        static const std::set<std::string> kFrames{"pop1.png", "pop2.png", "pop3.png"};
        std::vector<px::Sprite*> out;
        for (const auto& child : game->getChildren()) {
            auto* sprite = dynamic_cast<px::Sprite*>(child.get());
            if (sprite && sprite->getSpriteFrame() &&
                kFrames.count(sprite->getSpriteFrame()->name()))
                out.push_back(sprite);
        }
        return out;
    }

    // A piece grown to full size in the hover band, or nullptr.
    px::Sprite* hoveringPiece() const {
        const float s = h->director().screenFitFactor();
        for (px::Sprite* p : piecesInScene()) {
            if (p->getPositionY() >= 600 && std::abs(p->getScale() - s) < 1e-4f &&
                !game->landedPieces.count(p))
                return p;
        }
        return nullptr;
    }

    px::Vec2 menuItemPoint(bool card) const {
        const px::Size v = h->director().getVisibleSize();
        return card ? px::Vec2{v.width - 100, v.height - 80} : px::Vec2{100, v.height - 80};
    }

    // Taps hovering pieces until 50 have landed; the finale has not started yet.
    void fillBucket() {
        for (int guard = 0; game->landedCount < PopcornScene::kFullBucket && guard < 4000;
             ++guard) {
            if (px::Sprite* p = hoveringPiece()) h->tap(centreOf(p));
            h->advance(0.25);
        }
        ASSERT_GE(game->landedCount, PopcornScene::kFullBucket);
    }

    PopcornScene* game = nullptr;
};

TEST_F(PopcornTest, BuildsItsChildrenAndMembers) {
    open();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->overflowPositions.size(), 22u);
    ASSERT_EQ(game->pieces.size(), 1u);
    EXPECT_EQ(game->pieces[0].sprite, game->getChildByTag(PopcornScene::kSeedTag));
    EXPECT_EQ(game->pieces[0].kind, 1);
    EXPECT_EQ(game->livePieces, 0);
    // The first hint shows at once next to the seed.
    px::Node* hand = game->getChildByTag(PopcornScene::kHandTag);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPosition(), (px::Vec2{960 + 50, 940}));
    EXPECT_TRUE(game->progressBackground->isVisible());
    EXPECT_TRUE(game->progressBar->isVisible());
    EXPECT_EQ(game->progressBar->getTextureRect().size.height, 0.0f);
    EXPECT_EQ(effectCount(kProgress), 1u);
    EXPECT_EQ(h->audio().currentMusic(), "res/game_popcorn/audio/popBg.mp3");
    EXPECT_FALSE(game->isMenuReady);
    h->advance(0.51);
    EXPECT_TRUE(game->isMenuReady);
    // Two shakes (the build's and the hint's) 1.0 s after the build.
    h->advance(0.6);
    EXPECT_EQ(effectCount(kPopRock), 2u);
    // The pack has every frame and file the game names.
    for (const std::string& line : h->logLines())
        for (const char* fault : {"not loaded", "not found", "not read", "no animation named"})
            EXPECT_EQ(line.find(fault), std::string::npos) << line;
}

struct IntroCase {
    AudioType language;
    const char* voice;
    double wait;
};

class PopcornIntroTest : public PopcornTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(PopcornIntroTest, TapsWaitForTheVoiceAndTheSlideOut) {
    Global::getInstance()->setLangueType(GetParam().language);
    open();
    EXPECT_EQ(effectCount(std::string("res/public/audio/") + GetParam().voice), 1u);
    const px::Vec2 seed = centreOf(game->getChildByTag(PopcornScene::kSeedTag));
    h->advance(GetParam().wait + 0.2 - 0.05);
    EXPECT_FALSE(game->isTouchReady);
    h->tap(seed);  // refused: nothing bursts
    EXPECT_EQ(game->pieces.size(), 1u);
    EXPECT_FALSE(game->isScheduled(PopcornScene::kHintTimerKey));
    h->advance(0.1);
    EXPECT_TRUE(game->isTouchReady);
    EXPECT_TRUE(game->isCardReady);
    EXPECT_TRUE(game->isScheduled(PopcornScene::kHintTimerKey));
    EXPECT_EQ(game->character, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, PopcornIntroTest,
                         ::testing::Values(IntroCase{AUDIO_CHINESE, "diandian_c.mp3", 4.0},
                                           IntroCase{AUDIO_ENGLISH, "diandian_e.mp3", 3.0}),
                         [](const ::testing::TestParamInfo<IntroCase>& info) {
                             return std::string(info.param.language == AUDIO_CHINESE ? "Chinese"
                                                                                     : "English");
                         });

TEST_F(PopcornTest, FirstTapHitsOnlyTheSeedAndTheThirdTickMakesANewOne) {
    open();
    h->advance(kEnglishIntro + 0.05);
    px::Node* seed = game->getChildByTag(PopcornScene::kSeedTag);
    // The burst draws x1, y1, x2, y2 in that order from the shared source.
    px::Random expected = px::services().random();
    const int x1 = expected.uniformInt(350, 1740), y1 = expected.uniformInt(680, 1130);
    const int x2 = expected.uniformInt(350, 1740), y2 = expected.uniformInt(680, 1130);

    h->tap(centreOf(seed));
    EXPECT_EQ(game->livePieces, 1);
    EXPECT_TRUE(game->seedPending);
    EXPECT_EQ(game->getChildByTag(PopcornScene::kSeedTag), nullptr);
    ASSERT_EQ(game->pieces.size(), 2u);
    EXPECT_EQ(game->pieces[0].kind, 2);
    EXPECT_EQ(game->pieces[1].kind, 2);
    EXPECT_EQ(game->pieces[0].sprite->getPosition(), (px::Vec2{float(x1), float(y1)}));
    EXPECT_EQ(game->pieces[1].sprite->getPosition(), (px::Vec2{float(x2), float(y2)}));
    EXPECT_EQ(piecesInScene().size(), game->pieces.size());

    // Ticks 1 and 2 after the tap show nothing; tick 3 makes the new seed and the hand.
    h->advance(2.5);
    EXPECT_EQ(game->getChildByTag(PopcornScene::kSeedTag), nullptr);
    EXPECT_EQ(game->getChildByTag(PopcornScene::kHandTag), nullptr);
    h->advance(0.6);
    px::Node* fresh = game->getChildByTag(PopcornScene::kSeedTag);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(game->seedPending);
    EXPECT_EQ(game->livePieces, 2);
    EXPECT_EQ(game->pieces.back().sprite, fresh);
    px::Node* hand = game->getChildByTag(PopcornScene::kHandTag);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPosition(), (fresh->getPosition() + px::Vec2{50, 0}));
    // A touch removes the hand at once; otherwise it stays 2 s.
    h->press({5, 5});
    EXPECT_EQ(game->getChildByTag(PopcornScene::kHandTag), nullptr);
    h->release({5, 5});
}

TEST_F(PopcornTest, HandStaysTwoSecondsWhenNobodyTouches) {
    open();
    h->advance(2.0 - 0.05);
    EXPECT_NE(game->getChildByTag(PopcornScene::kHandTag), nullptr);
    h->advance(0.1);
    EXPECT_EQ(game->getChildByTag(PopcornScene::kHandTag), nullptr);
}

TEST_F(PopcornTest, APieceTappedWhileHoveringNeverLands) {
    open();
    h->advance(kEnglishIntro + 0.05);
    h->tap(centreOf(game->getChildByTag(PopcornScene::kSeedTag)));
    h->advance(0.5);
    px::Sprite* tapped = game->pieces[0].sprite;
    px::Sprite* kept = game->pieces[1].sprite;
    // Overlapping pieces: the one made first is hit, whatever their addresses.
    kept->setPosition(tapped->getPosition());
    h->tap(centreOf(tapped));
    EXPECT_EQ(game->livePieces, 2);
    ASSERT_EQ(game->pieces.size(), 3u);
    EXPECT_EQ(game->pieces[0].sprite, kept);
    EXPECT_EQ(game->pieces[1].kind, 3);
    // The kept piece lands 2.1 s after its burst; the tapped one never does.
    h->advance(1.7);
    EXPECT_EQ(game->landedCount, 1);
    EXPECT_EQ(game->landedPieces.count(kept), 1u);
    h->advance(1.0);
    EXPECT_EQ(game->landedCount, 3);
    EXPECT_EQ(game->landedPieces.size(), 3u);
    // A tap on the bucket finds a landed piece first and is refused.
    const size_t before = game->pieces.size();
    h->tap(centreOf(kept));
    EXPECT_EQ(game->pieces.size(), before);
}

struct OverflowCase {
    int frameWidth;
    px::Vec2 entry0;  // on the 1920-wide reference
    px::Vec2 entry9;
};

class PopcornOverflowTest : public PopcornTest,
                            public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(PopcornOverflowTest, The31stLandingUsesEntryZero) {
    open(GetParam().frameWidth, 1280);
    const float W = h->director().getVisibleSize().width;
    ASSERT_EQ(W, float(GetParam().frameWidth));
    const px::Vec2 e0{W * GetParam().entry0.x / 1920, GetParam().entry0.y};
    EXPECT_EQ(game->overflowPositions[0], e0);
    EXPECT_EQ(game->overflowPositions[9],
              (px::Vec2{W * GetParam().entry9.x / 1920, GetParam().entry9.y}));
    EXPECT_EQ(game->overflowPositions[10], (px::Vec2{W * 682 / 1920, 482}));

    std::vector<px::Sprite*> landed;
    for (int i = 0; i < 31; ++i) {
        auto piece = px::Sprite::create();
        piece->setPosition(W / 2, 0);
        game->addChild(piece);
        game->addPopcorn(piece.get());
        landed.push_back(piece.get());
    }
    EXPECT_EQ(landed[29]->getPosition(), (px::Vec2{W / 2, 0}));
    EXPECT_EQ(landed[30]->getPosition(), e0);
    EXPECT_EQ(game->overflowSlot, 0);
    EXPECT_TRUE(h->logContains("posnum======0"));
    EXPECT_FALSE(h->logContains("posnum======1"));
}

INSTANTIATE_TEST_SUITE_P(Widths, PopcornOverflowTest,
                         ::testing::Values(OverflowCase{1600, {640, 355}, {1260, 360}},
                                           OverflowCase{2560, {680, 384}, {1230, 384}}),
                         [](const ::testing::TestParamInfo<OverflowCase>& info) {
                             return "W" + std::to_string(info.param.frameWidth);
                         });

TEST_F(PopcornTest, OnlyEveryTenthLandingMovesTheBarAndA51stChangesNothing) {
    open();
    h->advance(kEnglishIntro + 0.05);
    std::vector<int> moved;
    for (int n = 1; n <= 51; ++n) {
        const size_t sounds = effectCount(kProgress);
        const float height = game->progressBar->getTextureRect().size.height;
        auto piece = px::Sprite::create();
        game->addChild(piece);
        game->addPopcorn(piece.get());
        if (effectCount(kProgress) != sounds) {
            moved.push_back(n);
            const double L = game->progressLevel;
            EXPECT_EQ(L, n / 10);
            EXPECT_EQ(game->progressBar->getTextureRect(),
                      px::Rect(0, float(211 - L * 42.2), 134, float(L * 42.2)));
        } else {
            EXPECT_EQ(game->progressBar->getTextureRect().size.height, height) << n;
        }
    }
    EXPECT_EQ(moved, (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(game->progressLevel, 5);
    EXPECT_EQ(game->overflowSlot, 20);

    // One finale, 2 s after the 50th; the 51st starts none. The hint timer stops then.
    h->advance(1.9);
    EXPECT_EQ(effectCount(kTongRock), 0u);
    h->advance(0.2);
    EXPECT_EQ(effectCount(kTongRock), 1u);
    EXPECT_FALSE(game->isScheduled(PopcornScene::kHintTimerKey));
    h->advance(5);
    EXPECT_EQ(effectCount(kTongRock), 1u);
    // A timer started again over a finished game (the album closing) shows no hint.
    game->startHintTimer(0);
    const size_t pieces = game->pieces.size();
    h->advance(3.5);
    EXPECT_EQ(game->getChildByTag(PopcornScene::kHandTag), nullptr);
    EXPECT_EQ(game->pieces.size(), pieces);
}

TEST_F(PopcornTest, FiftyLivePiecesStopHintsAndTaps) {
    open();
    h->advance(kEnglishIntro + 0.05);
    h->tap(centreOf(game->getChildByTag(PopcornScene::kSeedTag)));  // seed pending
    game->livePieces = PopcornScene::kMaxLivePieces;
    h->advance(0.5);
    const size_t pieces = game->pieces.size();
    game->hintTick = 2;
    h->tap(centreOf(game->pieces[0].sprite));
    EXPECT_EQ(game->hintTick, 0);  // refused, but the touch still counts as one
    EXPECT_EQ(game->pieces.size(), pieces);
    h->advance(6.5);
    EXPECT_EQ(game->getChildByTag(PopcornScene::kSeedTag), nullptr);
    EXPECT_EQ(game->getChildByTag(PopcornScene::kHandTag), nullptr);
    EXPECT_TRUE(game->seedPending);
    // The pieces in the air still land.
    EXPECT_EQ(game->landedCount, 2);
}

TEST_F(PopcornTest, CardButtonWaitsForTheIntroThenOpensTheAlbumInMode4) {
    open();
    h->advance(1.0);
    h->tap(menuItemPoint(true));
    EXPECT_EQ(game->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_EQ(effectCount(kClick), 1u);  // the click plays, nothing opens

    h->advance(kEnglishIntro);
    h->tap(menuItemPoint(true));
    auto* album = dynamic_cast<CardListScene*>(game->getChildByTag(CardListScene::kTag));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->albumMode, 4);
    EXPECT_EQ(album->getLocalZOrder(), CardListScene::kZ);
    EXPECT_FALSE(game->isMenuReady);
    EXPECT_FALSE(game->isScheduled(PopcornScene::kHintTimerKey));
    ASSERT_EQ(hostCalls("umCountEvent").size(), 1u);
    EXPECT_EQ(hostCalls("umCountEvent")[0].args, std::vector<std::string>{"kapianku_click"});
    EXPECT_EQ(Global::getInstance()->getMapEnterType(), ENTER_RETURN);
    // With the album open the buttons do nothing, not even the click.
    game->isMenuReady = true;
    game->MenuCallback(h->find({PopcornScene::kButtonMenuTag, PopcornScene::kBackItemTag}));
    h->advance(0.1);
    EXPECT_EQ(effectCount(kClick), 2u);
    EXPECT_EQ(h->layer(), game);
}

TEST_F(PopcornTest, BackLeavesForMap1AsAReturn) {
    open();
    h->advance(0.3);
    h->tap(menuItemPoint(false));  // the first 0.5 s: nothing, no sound
    h->advance(0.1);
    EXPECT_EQ(effectCount(kClick), 0u);
    EXPECT_EQ(h->layer(), game);
    h->advance(0.2);
    h->tap(menuItemPoint(false));
    h->advance(0.1);
    EXPECT_EQ(h->layer()->typeName(), "MapScene1");
    EXPECT_EQ(Global::getInstance()->getMapEnterType(), ENTER_RETURN);
    // The game's atlas, armature and pictures went with it.
    EXPECT_FALSE(px::services().frames().isAtlasLoaded("res/game_popcorn/image/popcornList.plist"));
    EXPECT_FALSE(
        px::services().armatures().isFileLoaded("res/game_popcorn/image/xiaoshoutishi.ExportJson"));
    EXPECT_EQ(cachedUnder("res/game_popcorn/"), 0u);
    // The card frames stay for the map, which was built before the game let go.
    EXPECT_TRUE(px::services().frames().hasFrame("kp_bright_5.png"));
    EXPECT_TRUE(std::any_of(h->audio().calls().begin(), h->audio().calls().end(),
                            [](const px::AudioCall& c) { return c.op == "stopBackgroundMusic"; }));
}

// The album over the reward video (mode 4): the video pauses under it, closing it plays the
// video again and restarts the hint timer, and the award still follows the video's end.
TEST_F(PopcornTest, AlbumOverTheVideoPausesItAndTheAwardStillFollows) {
    open();
    h->advance(kEnglishIntro + 0.05);
    game->captureAnimation();
    h->advance(0.5 + 0.1 + 0.5 + 2.0 + 1.1);  // flash, photo, 1 s into the video
    ASSERT_NE(game->videoPlayer, nullptr);
    ASSERT_TRUE(game->videoPlayer->isPlaying());
    ASSERT_TRUE(game->isMenuReady);

    h->tap(menuItemPoint(true));
    ASSERT_NE(game->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_TRUE(game->videoPlayer->isPlaybackPaused());
    EXPECT_FALSE(game->videoPlayer->isVisible());
    EXPECT_TRUE(game->getChildByTag(PopcornScene::kReplayMenuTag)->isVisible());
    EXPECT_TRUE(Global::getInstance()->getVideoIsShow());
    h->advance(5);  // the paused video does not end under the album
    EXPECT_FALSE(h->store().getBool("card_5"));

    h->tap(menuItemPoint(false));  // the album's back button lies over the game's
    h->advance(0.1);
    EXPECT_EQ(game->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_EQ(h->layer(), game);
    EXPECT_TRUE(game->isMenuReady);
    EXPECT_TRUE(game->isScheduled(PopcornScene::kHintTimerKey));
    EXPECT_TRUE(game->videoPlayer->isPlaying());
    EXPECT_TRUE(h->logContains("show1=========="));

    for (int guard = 0; !h->logContains("type=========2") && guard < 20; ++guard) h->advance(1);
    EXPECT_TRUE(h->store().getBool("card_5"));
    EXPECT_EQ(effectCount(kAward), 1u);
}

// Plays the game to the end from a fresh store, then once more.
TEST_F(PopcornTest, AFullGameAwardsCard5OnceAndASecondWinNothing) {
    open();
    int card5Writes = 0;
    h->store().onWrite = [&](const std::string& key, const std::string&) {
        if (key == "card_5") ++card5Writes;
    };
    h->advance(kEnglishIntro + 0.05);
    fillBucket();

    // The finale: the bucket and the pieces at rest jump by (0, 400), each with its own moves.
    px::Node* bucket = game->getChildByTag(PopcornScene::kBucketTag);
    std::vector<std::pair<px::Node*, px::Vec2>> resting{{bucket, bucket->getPosition()}};
    for (px::Sprite* p : piecesInScene())
        if (game->landedPieces.count(p)) resting.push_back({p, p->getPosition()});
    ASSERT_GE(resting.size(), 51u);
    while (effectCount(kTongRock) == 0) h->frames(1);
    h->advance(1.05);
    for (auto [piece, at] : resting) {
        px::Vec2 d = piece->getPosition() - at;
        EXPECT_NEAR(d.x, 0, 0.05);
        EXPECT_NEAR(d.y, 400, 0.05);
    }
    // Particles and the cheering mascot; no card button during the celebration.
    h->advance(1.0);
    EXPECT_NE(h->findByType("ParticleSystem"), nullptr);
    EXPECT_NE(game->character, nullptr);
    EXPECT_FALSE(game->isCardReady);
    h->tap(menuItemPoint(true));
    EXPECT_EQ(game->getChildByTag(CardListScene::kTag), nullptr);

    // Celebration voice (English 4.0 s), flash, photo, video, award.
    for (int guard = 0; !h->logContains("type=========2") && guard < 60; ++guard) h->advance(1);
    EXPECT_EQ(effectCount(kAward), 1u);
    EXPECT_EQ(card5Writes, 1);
    EXPECT_TRUE(h->store().getBool("card_5"));
    EXPECT_EQ(Global::getInstance()->getCardNumId(), 5);
    EXPECT_TRUE(game->getChildByTag(PopcornScene::kReplayMenuTag)->isVisible());
    EXPECT_FALSE(game->isTouchReady);
    EXPECT_EQ(game->videoPlayer->getFileName(), "res/game_shadow/video/cinema.mp4");

    // A second win: the video ends on the photo and the replay button, nothing is written.
    open();
    h->advance(kEnglishIntro + 0.05);
    fillBucket();
    for (int guard = 0;
         !game->getChildByTag(PopcornScene::kReplayMenuTag)->isVisible() && guard < 60; ++guard)
        h->advance(1);
    h->advance(2);
    EXPECT_TRUE(game->getChildByTag(PopcornScene::kReplayMenuTag)->isVisible());
    EXPECT_EQ(effectCount(kAward), 1u);
    EXPECT_EQ(card5Writes, 1);
    EXPECT_TRUE(game->isMenuReady);
}

// No asset pack at all: each missing file is named, and the game is still playable and left.
TEST_F(PopcornTest, MissingAssetsAreNamedAndTheGameGoesOn) {
    px::testing::TempAssets empty;
    open();
    EXPECT_TRUE(h->logContains("popcornList.plist"));
    EXPECT_TRUE(h->logContains("xiaoshoutishi"));
    h->advance(kEnglishIntro + 0.05);
    h->tap(centreOf(game->getChildByTag(PopcornScene::kSeedTag)));
    EXPECT_EQ(game->livePieces, 1);
    h->advance(0.6);
    h->tap(menuItemPoint(false));
    h->advance(0.1);
    EXPECT_EQ(h->layer()->typeName(), "MapScene1");
}

}  // namespace
}  // namespace pebblox_test
