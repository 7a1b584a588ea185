// The title scene: more button by the clock, language switch, balloon tap, overlapping
// targets, the exit-dialog key and the scene's music.
#include "navigation/main_scene.h"

#include "engine/animation/armature.h"
#include "engine/director/director.h"
#include "navigation/second_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {
namespace {

// Drives the title scene through a headless harness and checks what a player would notice:
// pictures, animations, sounds, host calls and the scene that follows. Each test sets the shared
// Global state and any extra assets first, then starts the scene, taps nodes found by the tags
// below, advances the clock and reads the recorded audio and host calls. The order matters,
// because the scene takes its language, clock and balloon hit box as they stand when it starts.
// Several tests run on into the chooser to check the handover between the two scenes.
constexpr int kMoreTag = 101;
constexpr int kParentTag = 102;
constexpr int kLanguageTag = 103;
const std::string kBalloonFile = "res/mainScene/image/qiqiu.ExportJson";

class MainSceneTest : public GameTest {
  protected:
    // The default clock lies before 1503043061, so the more button is absent unless a test passes
    // a later time.
    MainScene* startTitle(int64_t clock = 1500000000) {
        px::HarnessOptions o;
        o.clock = clock;
        boot(o);
        start(MainScene::createScene());
        return layerAs<MainScene>();
    }
    // A missing button or picture gives an empty string, so a comparison fails with a readable
    // message and nothing dereferences null.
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

// The two cases are one second apart, so they pin the exact boundary: no button at 1503043060, a
// button at 1503043061. The early case ends after the presence check, since there is nothing to
// watch or tap.
TEST_P(MoreButtonTest, ExistsOnlyAfterTheReleaseMomentAndCallsTheHost) {
    startTitle(GetParam().clock);
    px::Node* more = h->find({kMoreTag});
    ASSERT_EQ(more != nullptr, GetParam().present);
    if (!more) return;

    // It wiggles for ever: 5 s at rest, 0.5 s out to the right, four 0.1 s tilts of 5 degrees
    // there and back, 0.5 s home. Moments are mid-way, a frame either side is allowed.
    const px::Vec2 rest = more->getPosition();
    EXPECT_EQ(rest, px::Vec2(50, 100));
    struct Moment {
        double at;
        float dx, rotation;
    };
    const double started = h->time();
    // One cycle lasts 5 + 0.5 + 4 x 0.1 + 0.5 = 6.4 s. At 6.15 s the button is halfway home, so dx
    // is 15; 8 s is 1.6 s into the second cycle, at rest; 11.65 s is 6.4 + 5.25, halfway out
    // again.
    for (Moment m : {Moment{2.5, 0, 0}, Moment{5.25, 15, 0}, Moment{5.55, 30, 2.5f},
                     Moment{5.65, 30, 2.5f}, Moment{5.75, 30, 2.5f}, Moment{5.85, 30, 2.5f},
                     Moment{6.15, 15, 0}, Moment{8, 0, 0}, Moment{11.65, 15, 0}}) {
        SCOPED_TRACE(m.at);
        // Advancing by what is left until the moment, measured from the start, keeps an overshoot
        // in one step from adding to the next.
        h->advance(m.at - (h->time() - started));
        // The slide covers 30 units in 0.5 s and a tilt 5 degrees in 0.1 s, so 1.1 units and 0.9
        // degrees both allow about 0.018 s of motion.
        EXPECT_NEAR(more->getPositionX(), rest.x + m.dx, 1.1f);
        EXPECT_FLOAT_EQ(more->getPositionY(), rest.y);
        EXPECT_NEAR(more->getRotation(), m.rotation, 0.9f);
    }

    // The logs are emptied so that the exact counts below belong to this tap alone.
    h->host().clear();
    h->audio().clear();
    // The button is still off its rest place at this moment, so the tap aims at its present
    // centre.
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

// Two taps are needed to show a toggle: the first leads from English to Chinese, the second back
// again. Picture, balloon idle and stored language must change together each time.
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
    // This has to come before the scene starts, because no button is tapped here to switch the
    // language later.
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
    // Starting from ENTER_RETURN makes the ENTER_NEW written by the tap visible.
    Global::getInstance()->setChooseEnterType(ENTER_RETURN);
    MainScene* title = startTitle();
    EXPECT_EQ(h->audio().currentMusic(), "res/mainScene/audio/main_bg.mp3");

    h->tap(centreOf(title->balloonArmature));
    EXPECT_EQ(balloonAnimation(title), GetParam().reaction);
    EXPECT_EQ(Global::getInstance()->getChooseEnterType(), ENTER_NEW);
    EXPECT_EQ(effects(), std::vector<std::string>{"res/mainScene/audio/main_qiqiu.mp3"});

    // The chooser must open between 0.65 s and 0.75 s after the tap. The animation file is checked
    // on both sides of the change, which shows that leaving the title is what unloads it.
    h->advance(0.65);
    EXPECT_EQ(h->layer()->typeName(), "MainScene");
    EXPECT_TRUE(px::services().armatures().isFileLoaded(kBalloonFile));
    h->advance(0.1);
    ASSERT_NE(layerAs<SecondScene>(), nullptr);
    EXPECT_FALSE(px::services().armatures().isFileLoaded(kBalloonFile))
        << "the title forgot its animation file when it went";
    EXPECT_EQ(cachedUnder("res/mainScene/"), 0u) << "and dropped its pictures";
    // Leaving stopped the title's sounds before the chooser's music began.
    auto& calls = h->audio().calls();
    // Gives the index of the first matching call, or -1 for none; an empty path matches every
    // path. The last lookup names its path because the title played background music too, and that
    // earlier call would be found first.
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

// One touch has to reach both targets, and the order of the two sounds shows which one handled it
// first.
TEST_F(MainSceneTest, TouchOnBalloonAndButtonTriggersBothBalloonFirst) {
    // A balloon whose hit box covers the whole screen, so every button lies on it.
    assets->write("res/mainScene/image/qiqiu.ExportJson",
                  balloonArmature("[-2000, -400, 4000, 2000]"));
    // The new hit box must be written before this. Around the balloon at (960, 170) it spans x
    // from -1040 to 2960 and y from -230 to 1770, which covers the 1920 x 1280 screen.
    startTitle();
    h->tap(centreOf(h->find({kLanguageTag})));
    EXPECT_EQ(effects(), (std::vector<std::string>{"res/mainScene/audio/main_qiqiu.mp3",
                                                   "res/mainScene/audio/main_button.mp3"}));
    // The balloon chose the chooser in English; the language changed after it.
    EXPECT_EQ(Global::getInstance()->getLangueType(), AUDIO_CHINESE);
    h->advance(0.75);
    EXPECT_NE(layerAs<SecondScene>(), nullptr);
}

// How a title node is scaled: not at all, by the screen-fit factor or by the cover factor.
enum class Scaled { One, Fit, Cover };

// One expected child of the title layer; the rows are listed in child order.
struct TitleNode {
    const char* picture;  // under res/mainScene/image/; empty for the sky and the balloon
    px::Vec2 anchor;
    float x1920, y;  // x on the 1920-wide reference
    Scaled scale;
    int z, tag;
};

TEST_F(MainSceneTest, NodesStandInOrderWithTheirPlacesScalesAndTagsOnNarrowAndWideScreens) {
    picture("res/mainScene/image/main_bg.png", 1920, 1280);
    const TitleNode rows[] = {
        {"", {0, 0}, 0, 0, Scaled::One, 0, px::kNoTag},
        {"main_bg.png", {0.5f, 0}, 960, 0, Scaled::Cover, 0, px::kNoTag},
        {"English.png", {0.5f, 0.5f}, 100, 1180, Scaled::Fit, 0, kLanguageTag},
        {"weiba.png", {0.5f, 0.5f}, 50, 100, Scaled::Fit, 0, kMoreTag},
        {"parent_bt.png", {0.5f, 0.5f}, 1800, 1180, Scaled::Fit, 0, kParentTag},
        {"", {0.5f, 0.5f}, 960, 170, Scaled::Fit, 1, px::kNoTag},
    };
    // 1600 x 1280: screen-fit 0.8333, cover 1; 2560 x 1280: screen-fit 1, cover 1.3333.
    for (int width : {1600, 2560}) {
        SCOPED_TRACE(width);
        px::HarnessOptions o;
        o.frameWidth = width;
        // At this clock the more button exists; without it the layer would have one child fewer
        // than there are rows.
        o.clock = 1503043061;
        boot(o);
        start(MainScene::createScene());
        auto* title = layerAs<MainScene>();
        ASSERT_NE(title, nullptr);
        const float W = float(width);
        // The screen's width-to-height ratio relative to the 3:2 reference, so 1920 x 1280 gives
        // 1. Capped at 1 it is the screen-fit factor, and raised to at least 1 it is the cover
        // factor.
        const float r = (float(width) / 1280.0f) / 1.5f;
        const auto& children = title->getChildren();
        // Stops the test before the indexed accesses below could run past the children.
        ASSERT_EQ(children.size(), std::size(rows));

        auto* sky = dynamic_cast<px::LayerColor*>(children[0].get());
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->getColor(), (px::Color3B{167, 255, 238}));
        EXPECT_EQ(sky->getOpacity(), 255);
        EXPECT_EQ(sky->getContentSize().width, W);
        EXPECT_EQ(children[5].get(), title->balloonArmature);
        // Row 0 is the sky, checked above by colour and width, so the loop starts at 1.
        for (size_t i = 1; i < std::size(rows); ++i) {
            const TitleNode& row = rows[i];
            SCOPED_TRACE(i);
            px::Node* node = children[i].get();
            if (*row.picture) {
                auto* sprite = dynamic_cast<px::Sprite*>(node);
                ASSERT_TRUE(sprite && sprite->getTexture());
                EXPECT_EQ(sprite->getTexture()->name(),
                          std::string("res/mainScene/image/") + row.picture);
                EXPECT_EQ(node->getAnchorPoint(), row.anchor);
            }
            // A place keeps its share of the width: 1800 on the reference becomes 1500 at 1600
            // wide and 2400 at 2560 wide.
            EXPECT_NEAR(node->getPositionX(), W * row.x1920 / 1920, 1e-3);
            EXPECT_FLOAT_EQ(node->getPositionY(), row.y);
            const float scale = row.scale == Scaled::Fit     ? std::min(1.0f, r)
                                : row.scale == Scaled::Cover ? std::max(1.0f, r)
                                                             : 1.0f;
            EXPECT_NEAR(node->getScale(), scale, 1e-4);
            EXPECT_EQ(node->getLocalZOrder(), row.z);
            EXPECT_EQ(node->getTag(), row.tag);
        }
        // Boot builds the new harness before its assignment frees the old one, so without this
        // reset two would exist at once. It also leaves no harness for TearDown, whose sound check
        // is then skipped.
        h.reset();
    }
}

// The language button replaces the running reaction with the Chinese idle, yet the chooser still
// opens on time and has to greet in the language chosen last.
TEST_F(MainSceneTest, LanguageChosenWhileTheBalloonReactsVoicesTheChooser) {
    MainScene* title = startTitle();
    h->tap(centreOf(title->balloonArmature));
    EXPECT_EQ(balloonAnimation(title), "DIANJI1");
    h->advance(0.3);
    h->tap(centreOf(h->find({kLanguageTag})));
    EXPECT_EQ(balloonAnimation(title), "DAIJI2");
    h->advance(0.4);
    ASSERT_NE(layerAs<SecondScene>(), nullptr);
    // The greeting, whichever reaction the seed gives, speaks Chinese.
    h->advance(11);
    size_t chinese = 0, english = 0;
    // A greeting is either an effect file with a language suffix or a host call naming the
    // language. Counting both makes the result independent of the reaction drawn.
    for (const std::string& path : effects()) {
        if (path.ends_with("_c.mp3")) ++chinese;
        if (path.ends_with("_e.mp3")) ++english;
    }
    for (const px::HostCall& call : hostCalls("tessaPlaySound")) {
        if (call.args == std::vector<std::string>{"chinese"}) ++chinese;
        if (call.args == std::vector<std::string>{"english"}) ++english;
    }
    EXPECT_EQ(chinese, 1u);
    EXPECT_EQ(english, 0u);
}

TEST_F(MainSceneTest, KeyReleaseAsksHostForExitDialogOnly) {
    startTitle();
    h->keyPress(px::kKeyBack);
    EXPECT_TRUE(hostCalls("sendMSG_ColoseAPPDialog").empty());
    h->keyRelease(px::kKeyBack);
    EXPECT_EQ(hostCalls("sendMSG_ColoseAPPDialog").size(), 1u);
    EXPECT_TRUE(h->logContains("app=========="));
    // Half a second later the title is still running: it leaves the exit to the host.
    h->advance(0.5);
    EXPECT_EQ(h->layer()->typeName(), "MainScene");
}

TEST_F(MainSceneTest, TapOnEmptySkyDoesNothing) {
    startTitle(1503043061);
    // The balloon's box reaches from y 170 to 870, so this point is above it, and the corner
    // buttons are far to the sides. The late clock puts the more button on screen as well.
    h->tap({960, 1100});
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(h->host().calls().empty());
    EXPECT_NE(h->find({kParentTag}), nullptr);
}

}  // namespace
}  // namespace pebblox_test
