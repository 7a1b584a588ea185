// The reward sequence, through the shadow game: every step's time, z-order and flag, the
// award and when the card is written, a later win, replay, the pause for the album, the
// buttons' dead time and a missing video.
#include "app/global.h"
#include "cards/card_list_scene.h"
#include "engine/director/director.h"
#include "tests/games/shadow_fixture.h"

namespace pebblox_test {
namespace {

using games::RewardSequence;
using State = RewardSequence::State;

const std::string kAwardSound = "res/public/audio/shouji.mp3";
constexpr double kVideo = 2.5;  // the pack's reward clips
constexpr double kFrame = 1.0 / 60;

class RewardTest : public ShadowTest {
  protected:
    // Plays theme t to its last piece and runs until the video has just started.
    void winUntilVideo(int t, int width = 1920, int height = 1280) {
        open(t, width, height);
        waitReady();
        placeAll();
        h->advance(kToVideo + kFrame);
        ASSERT_NE(game->videoPlayer, nullptr);
    }
    RewardSequence::State state() const { return game->reward.state(); }
    bool replayShown() const {
        return game->getChildByTag(ShadowScene::kReplayMenuTag)->isVisible();
    }
    px::Node* cardGroup() const { return game->getChildByTag(games::reward::kCardGroupTag); }
    // Children of the layer of a type at a z-order.
    size_t childrenAt(const std::string& type, int z) const {
        size_t n = 0;
        for (const auto& c : game->getChildren())
            n += c->typeName() == type && c->getLocalZOrder() == z;
        return n;
    }
};

TEST_F(RewardTest, FirstWinFlashPhotoVideoAwardThenRest) {
    open(0);
    waitReady();
    placeAll();
    const float W = h->director().getVisibleSize().width;

    // Flash at 2.0 s: covers the screen, the buttons and the strip box go.
    h->advance(ShadowTest::kToFlash + kFrame);
    EXPECT_EQ(state(), State::Flash);
    EXPECT_FALSE(game->getChildByTag(ShadowScene::kButtonMenuTag)->isVisible());
    EXPECT_FALSE(game->getChildByTag(ShadowScene::kStripBoxTag)->isVisible());
    EXPECT_EQ(h->audio().currentMusic(), "");
    px::Node* flash = nullptr;
    for (const auto& c : game->getChildren())
        if (c->getLocalZOrder() == games::reward::kFlashZ && c->typeName() == "px::Sprite")
            flash = c.get();
    ASSERT_NE(flash, nullptr);
    EXPECT_FLOAT_EQ(flash->getScaleX(), W / 480);
    EXPECT_FLOAT_EQ(flash->getScaleY(), 1280.0f / 320);
    ASSERT_NE(game->pieceStrip, nullptr);

    // 0.9 s later the flash and the strip are gone; 0.6 s after that the photo comes.
    h->advance(0.9);
    EXPECT_EQ(game->pieceStrip, nullptr);
    h->advance(0.6);
    EXPECT_EQ(state(), State::Photo);
    ASSERT_NE(game->photo, nullptr);
    ASSERT_NE(game->framePicture, nullptr);
    EXPECT_EQ(game->getChildByTag(games::reward::kPhotoTag), game->photo);
    EXPECT_EQ(game->photo->getLocalZOrder(), 5);
    EXPECT_EQ(game->framePicture->getLocalZOrder(), 6);
    EXPECT_EQ(childrenAt("px::LayerColor", 4), 1u);
    EXPECT_TRUE(game->getChildByTag(ShadowScene::kButtonMenuTag)->isVisible());
    EXPECT_FALSE(game->isMenuReady);
    EXPECT_EQ(game->videoPlayer, nullptr);

    // 2.0 s later the video plays in the photo's box (shadow.png, 1000 x 640).
    h->advance(2.0);
    ASSERT_NE(game->videoPlayer, nullptr);
    EXPECT_EQ(game->videoPlayer->getFileName(), "res/game_shadow/video/planetarium.mp4");
    EXPECT_EQ(game->videoPlayer->getContentSize(), (px::Size{1000, 640}));
    EXPECT_EQ(game->videoPlayer->getPosition(), (px::Vec2{W / 2, 680}));
    EXPECT_EQ(game->videoPlayer->getLocalZOrder(), 6);
    EXPECT_TRUE(Global::getInstance()->getVideoIsShow());
    EXPECT_TRUE(Global::getInstance()->getIsHiden());
    EXPECT_FALSE(game->isMenuReady);
    h->advance(1.0);
    EXPECT_TRUE(game->isMenuReady);
    EXPECT_LT(game->photo->getOpacity(), 255 / 2 + 10);

    // The video completes: the frame hides, then the player, and the award begins.
    h->advance(kVideo - 1.0 - kFrame);
    ASSERT_EQ(state(), State::Award);
    EXPECT_FALSE(Global::getInstance()->getVideoIsShow());
    EXPECT_FALSE(game->framePicture->isVisible());
    EXPECT_FALSE(game->isMenuReady);
    h->advance(0.05 + 0.1 + kFrame);
    EXPECT_FALSE(game->videoPlayer->isVisible());
    EXPECT_TRUE(game->videoPlayer->isPlaybackPaused() || game->videoPlayer->isCompleted());
    EXPECT_EQ(effectCount(kAwardSound), 1u);
    ASSERT_NE(cardGroup(), nullptr);
    EXPECT_EQ(cardGroup()->getLocalZOrder(), 7);
    EXPECT_EQ(childrenAt("px::LayerColor", 5), 1u);

    // 2.0 s later the second dim goes; the card shrinks to 0.5 in 0.5 s, then flies to the
    // card button in 0.5 s, and only then is it written.
    h->advance(2.0);
    EXPECT_EQ(childrenAt("px::LayerColor", 5), 0u);
    h->advance(0.5);
    ASSERT_NE(cardGroup(), nullptr);
    EXPECT_NEAR(cardGroup()->getScale(), 0.5f, 0.05f);
    EXPECT_FALSE(cards::isCardCollected(1));
    float x = 0;
    while (cardGroup() && h->time() < 60) {
        EXPECT_FALSE(cards::isCardCollected(1));
        x = cardGroup()->getPositionX();
        h->frames(1);
    }
    EXPECT_NEAR(x, W - 100, 30);
    EXPECT_TRUE(cards::isCardCollected(1));
    EXPECT_EQ(Global::getInstance()->getCardNumId(), 1);
    EXPECT_FALSE(Global::getInstance()->getIsHiden());
    EXPECT_FALSE(replayShown());

    // The replay button shows 0.8 s after the card has gone.
    h->advance(0.8 - 2 * kFrame);
    EXPECT_FALSE(replayShown());
    h->advance(2 * kFrame);
    EXPECT_TRUE(replayShown());
    EXPECT_TRUE(game->isMenuReady);
    EXPECT_TRUE(game->framePicture->isVisible());
    EXPECT_TRUE(h->logContains("type=========2"));
    EXPECT_EQ(state(), State::Resting);

    // Replay plays the video again; it ends without a second award.
    h->tap({W / 2, 640});
    h->frames(1);
    EXPECT_TRUE(h->logContains("type=========1"));
    EXPECT_TRUE(h->logContains("show========="));
    EXPECT_TRUE(game->videoPlayer->isVisible());
    EXPECT_TRUE(game->videoPlayer->isPlaying());
    EXPECT_FALSE(replayShown());
    h->advance(kVideo + 0.2);
    EXPECT_EQ(state(), State::Resting);
    EXPECT_TRUE(replayShown());
    EXPECT_FALSE(game->videoPlayer->isVisible());
    EXPECT_EQ(effectCount(kAwardSound), 1u);
    EXPECT_EQ(cardGroup(), nullptr);
}

TEST_F(RewardTest, ALaterWinRestsWithThePhotoAndNoAward) {
    open(3);
    cards::collectCard(4);
    winUntilVideo(3);
    EXPECT_FALSE(Global::getInstance()->getIsHiden());
    h->advance(kVideo + 0.2);
    EXPECT_EQ(state(), State::Resting);
    EXPECT_TRUE(replayShown());
    EXPECT_FALSE(game->videoPlayer->isVisible());
    EXPECT_EQ(game->photo->getOpacity(), 255);
    EXPECT_TRUE(game->isMenuReady);
    h->advance(4);
    EXPECT_EQ(effectCount(kAwardSound), 0u);
    EXPECT_EQ(cardGroup(), nullptr);
}

TEST_F(RewardTest, CardButtonDuringTheVideoPausesItAndTheAwardFollowsAfterTheAlbum) {
    winUntilVideo(5);
    h->advance(1.2);
    const double played = game->videoPlayer->currentTime();
    h->tap({1820, 1200});
    h->frames(1);
    ASSERT_NE(game->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_EQ(state(), State::PausedForAlbum);
    EXPECT_TRUE(game->videoPlayer->isPlaybackPaused());
    EXPECT_FALSE(game->videoPlayer->isVisible());
    EXPECT_TRUE(replayShown());
    EXPECT_TRUE(Global::getInstance()->getVideoIsShow());
    EXPECT_TRUE(h->logContains("hide1=========="));
    EXPECT_FALSE(game->isMenuReady);
    // Paused long enough that a running video would have ended.
    h->advance(kVideo + 1);
    EXPECT_NEAR(game->videoPlayer->currentTime(), played, 2 * kFrame);
    EXPECT_EQ(effectCount(kAwardSound), 0u);

    h->tap({100, 1200});  // the album's back button
    h->frames(2);
    EXPECT_EQ(game->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_EQ(state(), State::Playing);
    EXPECT_TRUE(game->videoPlayer->isPlaying());
    EXPECT_TRUE(game->videoPlayer->isVisible());
    EXPECT_FALSE(replayShown());
    EXPECT_FALSE(cards::isCardCollected(7));
    h->advance(kVideo - played + 0.2);
    EXPECT_EQ(state(), State::Award);
    h->advance(4.5);
    EXPECT_TRUE(cards::isCardCollected(7));
    EXPECT_EQ(effectCount(kAwardSound), 1u);
}

// Buttons from the photo until 1.0 s into the video do nothing (the replay button is hidden
// and the others are off); from 1.0 s on the card button works.
TEST_F(RewardTest, ButtonsDoNothingFromThePhotoUntilOneSecondIntoTheVideo) {
    const float W = 1920;
    const px::Vec2 back{100, 1200}, card{W - 100, 1200}, replay{W / 2, 640};
    open(0);
    waitReady();
    placeAll();
    h->advance(kToFlash + 1.0 + 0.5 + kFrame);  // the photo is up
    ASSERT_EQ(state(), State::Photo);
    const size_t clicks = effectCount("res/public/audio/a7back.mp3");
    for (double t = 0; t < 2.0 + 1.0 - 0.1; t += 0.25) {
        SCOPED_TRACE(t);
        for (px::Vec2 p : {back, card, replay}) {
            h->tap(p);
            EXPECT_EQ(h->layer()->typeName(), "ShadowScene");
            EXPECT_EQ(game->getChildByTag(CardListScene::kTag), nullptr);
        }
        h->advance(0.25 - 3 * kFrame);
    }
    EXPECT_EQ(effectCount("res/public/audio/a7back.mp3"), clicks);
    EXPECT_EQ(hostCalls("umCountEvent").size(), 0u);
    h->advance(0.2);
    h->tap(card);
    h->frames(1);
    EXPECT_NE(game->getChildByTag(CardListScene::kTag), nullptr);
}

TEST_F(RewardTest, BackDuringTheVideoLeavesNoVideoFlagForTheNextScene) {
    winUntilVideo(2);
    h->advance(1.1);
    ASSERT_TRUE(Global::getInstance()->getVideoIsShow());
    h->tap({100, 1200});
    h->frames(2);
    EXPECT_EQ(h->layer()->typeName(), "MapScene1");
    EXPECT_FALSE(Global::getInstance()->getVideoIsShow());
}

TEST_F(RewardTest, TheAwardAndVideoFitOtherScreens) {
    for (auto [w, ht] : {std::pair{1600, 1200}, std::pair{2560, 1440}}) {
        SCOPED_TRACE(w);
        h = nullptr;
        Global::resetForNewProcess();
        winUntilVideo(0, w, ht);
        const float s = h->director().screenFitFactor();
        const float W = h->director().getVisibleSize().width;
        EXPECT_NEAR(game->videoPlayer->getContentSize().width, 1000 * s, 0.01f);
        EXPECT_NEAR(game->videoPlayer->getContentSize().height, 640 * s, 0.01f);
        EXPECT_FLOAT_EQ(game->videoPlayer->getPositionX(), W / 2);
        h->advance(kVideo + 0.2 + 2.0);
        ASSERT_NE(cardGroup(), nullptr);
        h->advance(1.0);
        EXPECT_TRUE(cards::isCardCollected(1));
    }
}

}  // namespace
}  // namespace pebblox_test
