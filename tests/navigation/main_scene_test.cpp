// The title scene: more button by the clock, language switch, balloon tap, overlapping
// targets, the exit-dialog key and the scene's music.
#include "navigation/main_scene.h"

#include "engine/animation/armature.h"
#include "navigation/second_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {
namespace {

constexpr int kMoreTag = 101;
constexpr int kParentTag = 102;
constexpr int kLanguageTag = 103;

class MainSceneTest : public GameTest {
  protected:
    MainScene* startTitle(int64_t clock = 1500000000) {
        px::HarnessOptions o;
        o.clock = clock;
        boot(o);
        start(MainScene::createScene());
        return layerAs<MainScene>();
    }
    std::string languagePicture() {
        auto* button = dynamic_cast<px::Sprite*>(h->find({kLanguageTag}));
        return button && button->getTexture() ? button->getTexture()->name() : "";
    }
    std::string balloonAnimation(MainScene* title) {
        return title->balloonArmature ? title->balloonArmature->currentAnimation() : "";
    }
};

struct MoreCase {
    int64_t clock;
    bool present;
};

class MoreButtonTest : public MainSceneTest, public ::testing::WithParamInterface<MoreCase> {};

TEST_P(MoreButtonTest, ExistsOnlyAfterTheReleaseMomentAndCallsTheHost) {
    startTitle(GetParam().clock);
    px::Node* more = h->find({kMoreTag});
    ASSERT_EQ(more != nullptr, GetParam().present);
    if (!more) return;

    // It wiggles: 5 s at rest, then 0.5 s out to the right.
    px::Vec2 rest = more->getPosition();
    h->advance(5.5);
    EXPECT_NEAR(more->getPositionX(), rest.x + 30, 1.0f);

    h->host().clear();
    h->audio().clear();
    h->tap(centreOf(more));
    ASSERT_EQ(hostCalls("sendMSG_MoreAPPClick").size(), 1u);
    auto events = hostCalls("umCountEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, std::vector<std::string>{"more"});
    EXPECT_EQ(effects(), std::vector<std::string>{"res/mainScene/audio/main_button.mp3"});
}

INSTANTIATE_TEST_SUITE_P(Clock, MoreButtonTest,
                         ::testing::Values(MoreCase{1503043060, false}, MoreCase{1503043061, true}),
                         [](const auto& info) { return "At" + std::to_string(info.param.clock); });

TEST_F(MainSceneTest, LanguageButtonTogglesPictureIdleAndVoiceThereAndBack) {
    MainScene* title = startTitle();
    EXPECT_EQ(languagePicture(), "res/mainScene/image/English.png");
    EXPECT_EQ(balloonAnimation(title), "DAIJI1");

    struct Step {
        AudioType language;
        const char* picture;
        const char* idle;
    };
    for (Step s : {Step{AUDIO_CHINESE, "res/mainScene/image/Chinese.png", "DAIJI2"},
                   Step{AUDIO_ENGLISH, "res/mainScene/image/English.png", "DAIJI1"}}) {
        h->tap(centreOf(h->find({kLanguageTag})));
        EXPECT_EQ(Global::getInstance()->getLangueType(), s.language);
        EXPECT_EQ(languagePicture(), s.picture);
        EXPECT_EQ(balloonAnimation(title), s.idle);
    }
    EXPECT_EQ(effectCount("res/mainScene/audio/main_button.mp3"), 2u);
}

TEST_F(MainSceneTest, BuiltInChineseShowsChinesePictureAndIdle) {
    Global::getInstance()->setLangueType(AUDIO_CHINESE);
    MainScene* title = startTitle();
    EXPECT_EQ(languagePicture(), "res/mainScene/image/Chinese.png");
    EXPECT_EQ(balloonAnimation(title), "DAIJI2");
}

struct BalloonCase {
    AudioType language;
    const char* reaction;
};

class BalloonTapTest : public MainSceneTest, public ::testing::WithParamInterface<BalloonCase> {};

TEST_P(BalloonTapTest, PlaysReactionThenOpensChooserAsNewArrival) {
    Global::getInstance()->setLangueType(GetParam().language);
    Global::getInstance()->setChooseEnterType(ENTER_RETURN);
    MainScene* title = startTitle();
    EXPECT_EQ(h->audio().currentMusic(), "res/mainScene/audio/main_bg.mp3");

    h->tap(centreOf(title->balloonArmature));
    EXPECT_EQ(balloonAnimation(title), GetParam().reaction);
    EXPECT_EQ(Global::getInstance()->getChooseEnterType(), ENTER_NEW);
    EXPECT_EQ(effects(), std::vector<std::string>{"res/mainScene/audio/main_qiqiu.mp3"});

    h->advance(0.65);
    EXPECT_EQ(h->layer()->typeName(), "MainScene");
    h->advance(0.1);
    ASSERT_NE(layerAs<SecondScene>(), nullptr);
    // Leaving stopped the title's sounds before the chooser's music began.
    auto& calls = h->audio().calls();
    auto at = [&](const std::string& op, const std::string& path = "") {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].op == op && (path.empty() || calls[i].path == path)) return int(i);
        return -1;
    };
    EXPECT_LT(at("stopAllEffects"), at("stopBackgroundMusic"));
    EXPECT_LT(at("stopBackgroundMusic"),
              at("playBackgroundMusic", "res/second_scene/audio/scene/sceneBg.mp3"));
}

INSTANTIATE_TEST_SUITE_P(Language, BalloonTapTest,
                         ::testing::Values(BalloonCase{AUDIO_ENGLISH, "DIANJI1"},
                                           BalloonCase{AUDIO_CHINESE, "DIANJI2"}),
                         [](const auto& info) {
                             return info.param.language == AUDIO_CHINESE ? "Chinese" : "English";
                         });

TEST_F(MainSceneTest, TouchOnBalloonAndButtonTriggersBothBalloonFirst) {
    // A balloon whose hit box covers the whole screen, so every button lies on it.
    assets->write("res/mainScene/image/qiqiu.ExportJson",
                  balloonArmature("[-2000, -400, 4000, 2000]"));
    startTitle();
    h->tap(centreOf(h->find({kLanguageTag})));
    EXPECT_EQ(effects(), (std::vector<std::string>{"res/mainScene/audio/main_qiqiu.mp3",
                                                   "res/mainScene/audio/main_button.mp3"}));
    // The balloon chose the chooser in English; the language changed after it.
    EXPECT_EQ(Global::getInstance()->getLangueType(), AUDIO_CHINESE);
    h->advance(0.75);
    EXPECT_NE(layerAs<SecondScene>(), nullptr);
}

TEST_F(MainSceneTest, KeyReleaseAsksHostForExitDialogOnly) {
    startTitle();
    h->keyPress(px::kKeyBack);
    EXPECT_TRUE(hostCalls("sendMSG_ColoseAPPDialog").empty());
    h->keyRelease(px::kKeyBack);
    EXPECT_EQ(hostCalls("sendMSG_ColoseAPPDialog").size(), 1u);
    EXPECT_TRUE(h->logContains("app=========="));
    h->advance(0.5);
    EXPECT_EQ(h->layer()->typeName(), "MainScene");
}

TEST_F(MainSceneTest, TapOnEmptySkyDoesNothing) {
    startTitle(1503043061);
    h->tap({960, 1100});
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(h->host().calls().empty());
    EXPECT_NE(h->find({kParentTag}), nullptr);
}

}  // namespace
}  // namespace pebblox_test
