// The parents' centre over the title scene: the mascot's peek, swallowed touches and back.
#include "parents/parent_center.h"

#include "engine/animation/armature.h"
#include "engine/director/director.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/widgets/menu.h"
#include "navigation/main_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {
namespace {

// Tag of the title scene's parents' button, which the tests look up to open the page.
constexpr int kParentTag = 102;
const std::string kAtlas = "parent_center/Parents_center.plist";

class ParentCenterTest : public GameTest {
  protected:
    // The atlas is written before any test boots the game. Its 200 x 100 sheet holds two 100 x 100
    // frames side by side, the head on the left and the hand on the right, which is enough for the
    // peek to run without the real art.
    void SetUp() override {
        GameTest::SetUp();
        picture("parent_center/mascot.png", 200, 100);
        assets->write(kAtlas, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>texture</key><string>mascot.png</string>
  <key>frames</key><dict>
    <key>pispa_head.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer><key>w</key><integer>100</integer><key>h</key><integer>100</integer></dict>
    <key>pispa_hand.png</key><dict><key>x</key><integer>100</integer><key>y</key><integer>0</integer><key>w</key><integer>100</integer><key>h</key><integer>100</integer></dict>
  </dict>
</dict></plist>)");
    }

    // The title scene with its parents' centre opened by a tap on the parents' button.
    ParentCenter* openCentre(int frameWidth = 1920) {
        px::HarnessOptions o;
        o.frameWidth = frameWidth;
        o.clock = 1503043061;
        boot(o);
        start(MainScene::createScene());
        // The title has to be stored before the tap, since centreCount and several tests reach the
        // scene through this member after the page has covered it.
        title = layerAs<MainScene>();
        h->tap(centreOf(h->find({kParentTag})));
        // The cast yields null when no page opened, so callers assert on the result before they
        // use it.
        auto* centre = dynamic_cast<ParentCenter*>(h->findByType("ParentCenter"));
        if (centre) {
            EXPECT_EQ(centre->getLocalZOrder(), 1000);
        }
        return centre;
    }
    // Looks only at the title's direct children, which is where the page is added, and needs title
    // to be set first.
    size_t centreCount() {
        size_t n = 0;
        for (auto& child : title->getChildren())
            if (dynamic_cast<ParentCenter*>(child.get())) ++n;
        return n;
    }

    MainScene* title = nullptr;
};

TEST_F(ParentCenterTest, OpensOverTitleAndMascotPeeksHandFirst) {
    ParentCenter* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(px::services().frames().isAtlasLoaded(kAtlas));
    auto events = hostCalls("umCountEvent");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, std::vector<std::string>{"parent"});
    EXPECT_EQ(effects(), std::vector<std::string>{"res/mainScene/audio/main_button.mp3"});

    struct Moment {
        double at;
        float handY, headY;
        int handZ;
        float handSlack, headSlack;  // one frame of movement where the mascot is under way
    };
    // The head starts in the frame after the hand arrives, so it rests one frame after 1.6 s.
    const double opened = h->time();
    // The hand climbs 121 units, from 906 to 1027, in 0.8 s, so at 0.4 s it is halfway at 966.5.
    // The head then climbs 200 units in the same time and is halfway, at 1006, at 1.2 s.
    for (Moment m : {Moment{0.4, 966.5f, 906, 0, 2.6f, 0}, Moment{0.75, 1019.4f, 906, 0, 2.6f, 0},
                     Moment{0.8 + px::Harness::kFrame, 1027, 906, 2, 0, 4.2f},
                     Moment{1.2, 1027, 1006, 2, 0, 4.2f},
                     Moment{1.6 + 2 * px::Harness::kFrame, 1027, 1106, 2, 0, 0}}) {
        SCOPED_TRACE(m.at);
        // Advances only by what is missing since the page opened, so rounding to whole frames does
        // not add up from one moment to the next. The moments must therefore stay in ascending
        // order.
        h->advance(m.at - (h->time() - opened));
        EXPECT_FLOAT_EQ(centre->mascotHand->getPositionX(), 1450);
        EXPECT_NEAR(centre->mascotHand->getPositionY(), m.handY, m.handSlack);
        EXPECT_FLOAT_EQ(centre->mascotHead->getPositionX(), 1450);
        EXPECT_NEAR(centre->mascotHead->getPositionY(), m.headY, m.headSlack);
        // Once up, the hand changes from z 0 to z 2 and so passes in front of the about picture at
        // z 1, while the head stays behind that picture throughout.
        EXPECT_EQ(centre->mascotHand->getLocalZOrder(), m.handZ);
        EXPECT_EQ(centre->mascotHead->getLocalZOrder(), 0);
    }
    // The title's music plays on under the page.
    EXPECT_EQ(h->audio().currentMusic(), "res/mainScene/audio/main_bg.mp3");
    EXPECT_TRUE(h->audio().isBackgroundMusicPlaying());
}

TEST_F(ParentCenterTest, PageIsLaidOutOnNarrowAndWideScreens) {
    picture("parent_center/BG.png", 1920, 1280);
    picture("parent_center/about_android.png", 1200, 700);
    // 1600 wide: screen-fit 0.8333, cover 1; 2560 wide: screen-fit 1, cover 1.3333.
    for (int width : {1600, 2560}) {
        SCOPED_TRACE(width);
        ParentCenter* centre = openCentre(width);
        ASSERT_NE(centre, nullptr);
        // r compares the screen's shape with 3:2 at a fixed height of 1280, so a 1920 wide screen
        // gives exactly 1.
        const float W = float(width), r = (W / 1280.0f) / 1.5f;
        // The content and the back button shrink on narrow screens but never grow, while the
        // background grows on wide screens but never shrinks, so it leaves no bare edge.
        const float fit = std::min(1.0f, r), cover = std::max(1.0f, r);
        const auto& children = centre->getChildren();
        ASSERT_EQ(children.size(), 3u);

        auto* background = dynamic_cast<px::Sprite*>(children[0].get());
        ASSERT_TRUE(background && background->getTexture());
        EXPECT_EQ(background->getTexture()->name(), "parent_center/BG.png");
        EXPECT_EQ(background->getPosition(), px::Vec2(W / 2, 640));
        EXPECT_NEAR(background->getScale(), cover, 1e-4);
        EXPECT_EQ(background->getLocalZOrder(), 0);

        // In drawing order: background and content (z 0, in the order added), then the menu.
        px::Node* menu = children[2].get();
        EXPECT_EQ(menu->typeName(), "Menu");
        EXPECT_EQ(menu->getLocalZOrder(), 2);
        EXPECT_EQ(menu->getPosition(), px::Vec2(0, 0));
        ASSERT_EQ(menu->getChildrenCount(), 1u);
        auto* back = dynamic_cast<px::MenuItemImage*>(menu->getChildren().front().get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getTag(), 1);
        EXPECT_EQ(back->getPosition(), px::Vec2(100, 1200));
        EXPECT_NEAR(back->getScale(), fit, 1e-4);
        for (px::Sprite* picture : {back->getNormalImage(), back->getSelectedImage()})
            EXPECT_EQ(picture->getTexture()->name(), "res/public/image/backBegan.png");

        EXPECT_EQ(children[1].get(), centre->contentLayer);
        EXPECT_EQ(centre->contentLayer->getContentSize(), px::Size(1920, 1280));
        EXPECT_NEAR(centre->contentLayer->getScale(), fit, 1e-4);
        // The content layer keeps its 1920 x 1280 size and is only scaled, so its own middle must
        // still meet the middle of the screen at either width.
        px::Vec2 middle = centre->contentLayer->convertToWorldSpace({960, 640});
        EXPECT_NEAR(middle.x, W / 2, 0.01);
        EXPECT_NEAR(middle.y, 640, 0.01);

        EXPECT_EQ(centre->aboutPicture->getTexture()->name(), "parent_center/about_android.png");
        EXPECT_EQ(centre->aboutPicture->getPosition(), px::Vec2(960, 640));
        EXPECT_FLOAT_EQ(centre->aboutPicture->getScale(), 0.8f);
        EXPECT_EQ(centre->aboutPicture->getLocalZOrder(), 1);
        // Both mascot pieces start behind the picture, at one point.
        for (px::Sprite* piece : {centre->mascotHead, centre->mascotHand}) {
            EXPECT_EQ(piece->getParent(), centre->contentLayer);
            // This holds only because no time has been advanced since the page opened; a few
            // frames later the hand would already be on its way up.
            EXPECT_EQ(piece->getPosition(), px::Vec2(1450, 906));
            EXPECT_FLOAT_EQ(piece->getScale(), 1.0f);
            EXPECT_EQ(piece->getLocalZOrder(), 0);
        }
        h.reset();
    }
}

TEST_F(ParentCenterTest, SwallowsEveryTouchBesideTheBackButton) {
    ParentCenter* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    // Opening the page has itself logged a host event and a button sound. Both logs are emptied so
    // that the checks below see only what the taps cause.
    h->host().clear();
    h->audio().clear();
    // (The language button lies under the page's back button, so it is left out.)
    const px::Vec2 places[] = {centreOf(h->find({kParentTag})),
                               centreOf(title->balloonArmature),
                               centreOf(h->find({101})),
                               {960, 1100}};
    for (px::Vec2 p : places) {
        h->tap(p);
        h->advance(0.1);
    }
    // Leaves time for a delayed reaction of the title, such as a change of scene, to show itself
    // before the checks.
    h->advance(1.0);
    EXPECT_EQ(centreCount(), 1u);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(h->host().calls().empty());
    EXPECT_EQ(Global::getInstance()->getLangueType(), AUDIO_ENGLISH);
    EXPECT_EQ(h->layer(), title);
    // The title's key handler still runs under the page.
    h->key(px::kKeyBack);
    EXPECT_EQ(hostCalls("sendMSG_ColoseAPPDialog").size(), 1u);
}

TEST_F(ParentCenterTest, FingersAlreadyDownWhenThePageOpensDoNotReachTheTitle) {
    // The start-up is repeated here instead of calling openCentre, because the two fingers have to
    // be down before the tap that opens the page.
    px::HarnessOptions o;
    o.clock = 1503043061;
    boot(o);
    start(MainScene::createScene());
    title = layerAs<MainScene>();
    // Both points are worked out before the page opens and used again for the lifts, so each
    // finger goes up exactly where it went down.
    const px::Vec2 balloon = centreOf(title->balloonArmature);
    const px::Vec2 parent = centreOf(h->find({kParentTag}));
    // Two fingers rest on the balloon and on the parents' button while a third opens the page.
    h->press(balloon, 1);
    h->press(parent, 2);
    h->frames(1);
    h->tap(parent);
    ASSERT_EQ(centreCount(), 1u);
    h->host().clear();
    h->audio().clear();
    // These lifts belong to touches that began on the title itself, so swallowing new touches is
    // not enough: the page must also keep the title from acting on the ones already under way.
    h->release(balloon, 1);
    h->release(parent, 2);
    h->advance(1.0);
    EXPECT_EQ(centreCount(), 1u) << "no second page";
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(h->host().calls().empty());
    EXPECT_EQ(h->layer(), title) << "the balloon did not lead on to the chooser";
}

TEST_F(ParentCenterTest, BackDuringThePeekBuildsANewTitleAtOnce) {
    // Set before the title is built, so that the checks at the end can show the choice surviving
    // the change of scene and the new title using it for its balloon animation.
    Global::getInstance()->setLangueType(AUDIO_CHINESE);
    ParentCenter* centre = openCentre();
    ASSERT_NE(centre, nullptr);
    // 0.3 s falls inside the hand's 0.8 s climb, so the page is left with the mascot's movement
    // still running.
    h->advance(0.3);
    h->audio().clear();
    // The centre of the back button, which sits at (100, 1200).
    h->tap({100, 1200});
    h->frames(1);
    auto* fresh = layerAs<MainScene>();
    ASSERT_NE(fresh, nullptr);
    // The old title has been replaced by now, so its pointer is only compared here and must not be
    // followed.
    EXPECT_NE(fresh, title);
    EXPECT_EQ(h->findByType("ParentCenter"), nullptr);
    EXPECT_TRUE(effects().empty());
    EXPECT_FALSE(px::services().frames().isAtlasLoaded(kAtlas));
    EXPECT_EQ(Global::getInstance()->getLangueType(), AUDIO_CHINESE);
    EXPECT_EQ(fresh->balloonArmature->currentAnimation(), "DAIJI2");
    // The old title's music stopped and the new one's started again.
    auto& calls = h->audio().calls();
    // Guards the calls to back() below, and asks for more than the new title's start of the music
    // alone.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back().op, "playBackgroundMusic");
    EXPECT_EQ(calls.back().path, "res/mainScene/audio/main_bg.mp3");
}

}  // namespace
}  // namespace pebblox_test
