// Town map 1 under the harness with the generated pack: taps, places, buttons, restore, car,
// badges and the share lock.
#include "app/map1_share.h"
#include "cards/card_list_scene.h"
#include "cards/card_store.h"
#include "engine/director/director.h"
#include "engine/resources/sprite_frame_cache.h"
#include "games/shadow_scene.h"
#include "maps/map_scene1.h"
#include "navigation/second_scene.h"
#include "parents/share_layer.h"
#include "tests/maps/map_fixture.h"

namespace pebblox_test {
namespace {

// Drives the first town map by taps and a clock moved by hand, and checks which scene, sounds and
// logged labels come of it. A test opens the map with openMap1, still in its entrance, or
// readyMap1, with the entrance over, scrolls a place into view if needed, taps it in content
// coordinates and waits slightly longer than the place's animation. The layer and the global
// _mapLayer1 belong to the running map, so a test that leaves the map must not use its old layer
// pointer again. Tests that open the map several times drop the harness after each round.
const std::string kAudio = "res/second_scene/audio/scene1/";
const std::string kClick = "res/public/audio/a7back.mp3";
const px::Vec2 kCinema{1795, 415};  // the middle of rectangle 4
// Screen positions of the two buttons, which do not scroll with the map, unlike the content point
// above.
const px::Vec2 kBack{100, 1200}, kCard{1820, 1200};

class Map1Test : public MapTest {
  protected:
    // Returns the layer in its first moments, when neither taps nor scrolling are on. The default
    // clock lies before the share lock's moment, so places open their games freely.
    MapScene1* openMap1(EnterType enter = ENTER_NEW, int64_t clock = kBeforeLock) {
        open([] { return MapScene1::createScene(); }, enter, clock);
        return layerAs<MapScene1>();
    }
    MapScene1* readyMap1(int64_t clock = kBeforeLock) {
        MapScene1* m = openMap1(ENTER_NEW, clock);
        h->advance(kMap1Entrance);
        return m;
    }
};

// Looks at the map at three times: just built, near the end of the entrance, and after it, because
// scrolling is turned on earlier than taps.
TEST_F(Map1Test, TheSceneHoldsTheTaggedLayerAndTheEntranceEndsReady) {
    MapScene1* m = openMap1();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(h->find({888}), m);
    EXPECT_EQ(_mapLayer1.get(), m);
    EXPECT_EQ(m->getChildByTag(100), m->scrollView);
    EXPECT_EQ(m->scrollView->getViewSize(), px::Size(1920, 1280));
    EXPECT_EQ(m->scrollView->getContainerSize(), px::Size(3840, 1280));
    EXPECT_FALSE(m->scrollView->isTouchEnabled());
    EXPECT_FALSE(m->isTouchReady);
    EXPECT_EQ(h->audio().currentMusic(), kAudio + "sceneBg1.mp3");
    // The items start in the poses from which the entrance brings them in; this one has to grow
    // from nothing.
    EXPECT_EQ(m->item(1)->getScale(), 0.0f);
    EXPECT_EQ(m->item(4)->getRotation(), 52.0f);

    h->advance(kMap1Entrance - 1.1);  // the meadow has begun: scrolling on, taps not yet
    EXPECT_TRUE(m->scrollView->isTouchEnabled());
    EXPECT_FALSE(m->isTouchReady);
    h->advance(1.1);
    EXPECT_TRUE(m->isTouchReady);
    EXPECT_TRUE(m->isCardReady);
    for (int tag : {1, 5, 9, 21, 29}) EXPECT_FLOAT_EQ(m->item(tag)->getScale(), 1) << tag;
    for (auto [tag, x] : {std::pair{101, 2400.0f}, {102, 895.0f}, {105, 496.0f}})
        EXPECT_EQ(m->item(tag)->getPosition(), px::Vec2(x, 0)) << tag;
    ASSERT_NE(m->car, nullptr);
    // Once the car exists, item 4 is hidden and the car is seen instead.
    EXPECT_FALSE(m->item(4)->isVisible());
}

// A touch that travels 20 sideways is a tap; 21 is a drag.
TEST_F(Map1Test, ADragOf20StartsAPlaceAndOneOf21DoesNot) {
    for (auto [travel, starts] : {std::pair{20.0f, true}, std::pair{21.0f, false}}) {
        SCOPED_TRACE(travel);
        MapScene1* m = readyMap1();
        h->audio().clear();
        // A screen gesture using a content point, which works because the map is not scrolled and
        // x 1795 is within the 1920 shown.
        h->drag(kCinema, {kCinema.x - travel, kCinema.y}, 0.1);
        EXPECT_EQ(effectCount(kAudio + "dianying.mp3"), starts ? 1u : 0u);
        // A place that starts turns taps off, so the flag is the reverse of `starts`.
        EXPECT_EQ(m->isTouchReady, !starts);
        h.reset();
    }
}

TEST_F(Map1Test, ATapOnARectangleBorderStartsItsPlace) {
    // Rectangle 4 is (1545, 165, 500, 500); the content is scrolled so that all of it shows.
    const struct {
        px::Vec2 at;
        // The far edges are 1545 + 500 = 2045 and 165 + 500 = 665. Points on the border or a
        // corner count as inside, and half a unit further out does not.
        bool starts;
    } cases[] = {{{1545, 165}, true},     {{2045, 665}, true},    {{1545, 415}, true},
                 {{2045, 415}, true},     {{1795, 665}, true},    {{1544.5f, 415}, false},
                 {{2045.5f, 415}, false}, {{1795, 665.5f}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        readyMap1();
        // Shows content from x 1000 to 2920; unscrolled, the right border at 2045 would lie off
        // the 1920-wide screen.
        scrollTo(-1000);
        h->audio().clear();
        tapContent(c.at);
        EXPECT_EQ(effectCount(kAudio + "dianying.mp3"), c.starts ? 1u : 0u);
        h.reset();
    }
}

TEST_F(Map1Test, ASecondTapWhileAPlaceRunsIsRefusedAndThePlaceOpensItsGame) {
    MapScene1* m = readyMap1();
    h->audio().clear();
    tapContent({1195, 760});  // place 2: the theatre
    tapContent(kCinema);      // refused: place 2 runs
    // Only the theatre's sound: the refused tap must not play the cinema's.
    EXPECT_EQ(effects(), std::vector<std::string>{kAudio + "huanhu.mp3"});
    EXPECT_FALSE(m->item(24)->isVisible());
    EXPECT_FALSE(m->item(26)->isVisible());
    // The place runs for about a second and a half: the map is still there at 1.4 and the game has
    // opened by 1.6.
    h->advance(1.4);
    EXPECT_EQ(runningType(), "MapScene1");
    h->advance(0.2);
    auto* game = layerAs<ShadowScene>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->themeIndex, 2);
    EXPECT_EQ(labels("play_click"), std::vector<std::string>{"剧院"});
}

// Both buttons ignore taps during the first half second, before they make any sound; 0.4 falls
// within it.
TEST_F(Map1Test, BackOrCardWithinHalfASecondDoesNothingAndPlaysNoSound) {
    for (px::Vec2 button : {kBack, kCard}) {
        MapScene1* m = openMap1();
        h->advance(0.4);
        h->tap(button);
        h->frames(2);
        EXPECT_EQ(effectCount(kClick), 0u);
        EXPECT_EQ(h->layer(), m);
        EXPECT_EQ(m->getChildByTag(777), nullptr);
        h.reset();
    }
}

// One second is past the half second in which buttons are dead but before the entrance ends, so
// the click is heard while the album and its counted event are held back.
TEST_F(Map1Test, CardBeforeTheEntranceEndsClicksAndOpensNothing) {
    MapScene1* m = openMap1();
    h->advance(1.0);
    h->tap(kCard);
    h->frames(1);
    EXPECT_EQ(effectCount(kClick), 1u);
    EXPECT_EQ(m->getChildByTag(777), nullptr);
    EXPECT_TRUE(hostCalls("umCountEvent").empty());
}

TEST_F(Map1Test, CardOpensTheAlbumOverTheMapAndButtonsWaitForItToClose) {
    MapScene1* m = readyMap1();
    h->tap(kCard);
    h->frames(1);
    auto* album = dynamic_cast<CardListScene*>(m->getChildByTag(777));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getLocalZOrder(), 100);
    EXPECT_EQ(album->albumMode, 1);
    // The map below must neither scroll nor take taps while the album covers it.
    EXPECT_FALSE(m->scrollView->isTouchEnabled());
    EXPECT_FALSE(m->isTouchReady);
    ASSERT_EQ(hostCalls("umCountEvent").size(), 1u);
    EXPECT_EQ(hostCalls("umCountEvent")[0].args, std::vector<std::string>{"kapianku_click"});
    // With the album open the map's own buttons do nothing (the album's back covers ours).
    h->audio().clear();
    m->MenuCallback(m->getChildByTag(777));  // any sender: the guard comes first
    EXPECT_EQ(effectCount(kClick), 0u);
}

TEST_F(Map1Test, BackDuringARunningPlaceLeavesAndTheGameNeverOpens) {
    readyMap1();
    tapContent(kCinema);
    // The cinema runs for about two seconds, so Back comes in the middle of it.
    h->advance(0.5);
    h->tap(kBack);
    h->frames(1);
    EXPECT_EQ(runningType(), "SecondScene");
    EXPECT_EQ(Global::getInstance()->getChooseEnterType(), ENTER_RETURN);
    // Longer than what was left of the place, so an opening of the game still waiting would have
    // shown itself by now.
    h->advance(3);
    EXPECT_EQ(runningType(), "SecondScene");
    EXPECT_TRUE(labels("play_click").empty());
    // Back takes the card atlases away; the map's atlas went with the map.
    auto& frames = px::services().frames();
    EXPECT_FALSE(frames.isAtlasLoaded("res/game_card/image/brightPlist.plist"));
    EXPECT_FALSE(frames.isAtlasLoaded("res/game_card/image/darkPlist.plist"));
    EXPECT_FALSE(frames.isAtlasLoaded("res/second_scene/image/scene1/imagePlist1.plist"));
    // The global is cleared with the map, so later callers find null and not a layer that has
    // gone.
    EXPECT_EQ(_mapLayer1.get(), nullptr);
}

// Rectangle 3 starts nothing while the car passes through it; the car elsewhere is place 3.
TEST_F(Map1Test, RectangleThreeStartsNothingButTheCarElsewhereIsPlaceThree) {
    MapScene1* m = readyMap1();
    ASSERT_NE(m->car, nullptr);
    h->audio().clear();
    const px::Rect r3 = m->placeRects[3];
    ASSERT_TRUE(r3.containsPoint(m->car->getPosition())) << "the car starts in its spot";
    // The car is in its spot, so even a tap there has to be turned down by the rectangle.
    tapContent({r3.midX(), r3.midY()});
    h->advance(0.1);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(m->isTouchReady);

    // Wait for the car to be on screen and outside every rectangle, then tap it.
    px::Vec2 at;
    bool found = false;
    // Gives up after 600 frames, so a car that never gets clear fails the test and does not hang
    // it.
    for (int i = 0; i < 600 && !found; ++i) {
        h->frames(1);
        px::Rect box = m->car->getBoundingBox();
        at = {box.midX(), box.midY()};
        px::Vec2 screen = onScreen(at);
        bool inside = false;
        // The point must lie in no rectangle at all, or another place could answer the tap in the
        // car's stead.
        for (const px::Rect& r : m->placeRects) inside = inside || r.containsPoint(at);
        // The margins keep the tap on the screen, and y below 1100 keeps it off the buttons at
        // 1200.
        found = !inside && screen.x > 50 && screen.x < 1870 && screen.y > 50 && screen.y < 1100;
    }
    ASSERT_TRUE(found);
    tapContent(at);
    EXPECT_EQ(effects(), std::vector<std::string>{kAudio + "didi.mp3"});
    h->advance(1.05);
    ASSERT_NE(layerAs<ShadowScene>(), nullptr);
    EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 3);
    EXPECT_EQ(labels("play_click"), std::vector<std::string>{"汽车"});
}

// Coming back from a game shows the scroll position of the tap, the hills matching it.
TEST_F(Map1Test, TheRestoreShowsTheScrollPositionOfTheTapWithTheHillsMatching) {
    readyMap1();
    scrollTo(-1200);
    MapScene1* m = layerAs<MapScene1>();
    const px::Vec2 left = m->leftHill->getPosition(), right = m->rightHill->getPosition();
    // The hills move at a third of the scroll: -1200 / 3 = -400, which puts the left one at -1000
    // and the right one at 2840.
    EXPECT_FLOAT_EQ(left.x, -1200.0f / 3 - 600);
    EXPECT_FLOAT_EQ(right.x, -1200.0f / 3 + 3240);
    tapContent({2503, 1000});  // place 6: the treehouse
    h->advance(3.05);
    ASSERT_EQ(runningType(), "ShadowScene");

    // Set before the map is created, so it comes up restored and without its entrance; one frame
    // is enough for all the checks below.
    Global::getInstance()->setMapEnterType(ENTER_RETURN);
    h->director().replaceScene(MapScene1::createScene());
    h->frames(1);
    // The first map has been replaced, so the layer has to be fetched again.
    m = layerAs<MapScene1>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->scrollView->getContentOffset(), px::Vec2(-1200, 0));
    EXPECT_EQ(m->leftHill->getPosition(), left);
    EXPECT_EQ(m->rightHill->getPosition(), right);
    EXPECT_TRUE(m->isTouchReady);
    EXPECT_TRUE(m->scrollView->isTouchEnabled());
    for (int tag : {1, 9, 21, 29}) EXPECT_EQ(m->item(tag)->getScale(), 1.0f) << tag;
    EXPECT_EQ(m->item(103)->getPosition(), px::Vec2(2824, 0));
    EXPECT_NE(m->car, nullptr);
}

// Places 8 and 9 both open theme 7, with their own labels; a point in both is place 8.
TEST_F(Map1Test, PlacesEightAndNineOpenThemeSevenWithTheirOwnLabels) {
    const struct {
        px::Vec2 at;
        const char* label;
    } cases[] = {{{3200, 600}, "喷泉"}, {{3200, 300}, "喷泉"}, {{2900, 200}, "商场"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        readyMap1();
        // The right end of the content: 1920 - 3840 = -1920, which puts x 3200 at 1280 on the
        // screen.
        scrollTo(-1920);
        h->audio().clear();
        tapContent(c.at);
        EXPECT_EQ(effects(), std::vector<std::string>{kAudio + "shangchang.mp3"});
        h->advance(1.55);
        ASSERT_NE(layerAs<ShadowScene>(), nullptr);
        EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 7);
        EXPECT_EQ(labels("play_click"), std::vector<std::string>{c.label});
        h.reset();
    }
}

// A badge marks items 2, 24 and 27 until "game_2", "game_3" and "game_6" are true.
TEST_F(Map1Test, EachBadgeGoesOnceItsGameWasPlayed) {
    const struct {
        int theme;  // visited before the map is built; -1 none
        int goneOn;
    } cases[] = {{-1, 0}, {1, 2}, {2, 24}, {4, 27}};
    // Theme 1 clears item 2's badge, theme 2 item 24's and theme 4 item 27's; the first case
    // visits nothing and its 0 matches no item, so all three badges must be there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        px::HarnessOptions o;
        boot(o);
        if (c.theme >= 0) {
            // Recorded after the boot and before the map is created, because the map decides on
            // its badges while it is being built.
            ASSERT_TRUE(cards::recordThemeVisit(c.theme));
        }
        Global::getInstance()->setMapEnterType(ENTER_RETURN);
        start(MapScene1::createScene());
        MapScene1* m = layerAs<MapScene1>();
        for (auto [tag, at] :
             {std::pair{2, px::Vec2(55, 60)}, {24, px::Vec2(50, 50)}, {27, px::Vec2(45, 28)}}) {
            // The badge is a child of its item, so its position is measured from the item and not
            // from the map.
            px::Node* badge = m->item(tag)->getChildByTag(1);
            if (tag == c.goneOn) {
                EXPECT_EQ(badge, nullptr) << tag;
            } else {
                ASSERT_NE(badge, nullptr) << tag;
                EXPECT_EQ(badge->getPosition(), at);
            }
        }
        h.reset();
    }
}

// Runs the same tap on both sides of the moment: the lock adds the badge and, at the end of the
// place, puts the prompt where the game would open.
TEST_F(Map1Test, TheShareLockHoldsOnlyAfterItsMoment) {
    for (int64_t clock : {kBeforeLock, kAfterLock}) {
        SCOPED_TRACE(clock);
        const bool locked = clock == kAfterLock;
        MapScene1* m = readyMap1(clock);
        EXPECT_EQ(m->isShareLockOn, locked);
        ASSERT_EQ(m->shareButton != nullptr, locked);
        if (locked) {
            EXPECT_EQ(m->shareButton->getPosition(), px::Vec2(1813, 456));
            EXPECT_EQ(m->shareButton->getLocalZOrder(), 10);
            h->advance(1);
            EXPECT_GT(m->shareButton->getScale(), 1.1f);  // pulsing
        }
        // The point is inside rectangle 4 (1545 to 2045 by 165 to 665), so a tap on the badge
        // starts the cinema, locked or not.
        tapContent({1813, 456});  // on the badge: rectangle 4
        h->advance(2.05);
        if (locked) {
            EXPECT_EQ(runningType(), "MapScene1");
            px::Node* prompt = m->getChildByTag(999);
            ASSERT_NE(dynamic_cast<ShareLayer*>(prompt), nullptr);
            EXPECT_EQ(prompt->getLocalZOrder(), 100);
            EXPECT_FALSE(m->scrollView->isTouchEnabled());
            // The label is logged only when the game opens, so a place stopped by the lock leaves
            // none.
            EXPECT_TRUE(labels("play_click").empty());
        } else {
            EXPECT_EQ(runningType(), "PopcornScene");
            EXPECT_EQ(labels("play_click"), std::vector<std::string>{"爆米花"});
        }
        h.reset();
    }
}

TEST_F(Map1Test, AShareCompletionLiftsTheLockAndClosesThePrompt) {
    MapScene1* m = readyMap1(kAfterLock);
    tapContent(kCinema);
    h->advance(2.05);
    ASSERT_NE(m->getChildByTag(999), nullptr);
    runMap1ShareCallback();
    EXPECT_TRUE(h->logContains("回调成功。。。。。。"));
    // The callback does not act at once: nothing is recorded after 0.15 seconds, and the share is
    // after 0.25.
    h->advance(0.15);
    EXPECT_FALSE(cards::isShared());
    h->advance(0.1);
    EXPECT_TRUE(cards::isShared());
    EXPECT_EQ(m->shareButton, nullptr);
    EXPECT_EQ(m->getChildByTag(999), nullptr);
    EXPECT_TRUE(m->scrollView->isTouchEnabled());
    // The same place again, now without the lock, to show that the lifted lock lets the game open
    // in this same map.
    tapContent(kCinema);
    h->advance(2.05);
    EXPECT_EQ(runningType(), "PopcornScene");
}

TEST_F(Map1Test, AShareCompletionAfterThePromptClosedStillRecordsTheShare) {
    MapScene1* m = readyMap1(kAfterLock);
    tapContent(kCinema);
    h->advance(2.05);
    m->removeChildByTag(999);  // the child closed the prompt
    // Taking the prompt away by hand leaves scrolling off, so the test turns it on again itself.
    m->scrollView->setTouchEnabled(true);
    runMap1ShareCallback();
    h->advance(0.25);
    EXPECT_TRUE(cards::isShared());
    EXPECT_EQ(m->shareButton, nullptr);
}

TEST_F(Map1Test, AShareCompletionAfterGoingBackToTheChooserChangesNothing) {
    readyMap1(kAfterLock);
    h->tap(kBack);
    h->frames(1);
    ASSERT_EQ(runningType(), "SecondScene");
    EXPECT_EQ(_mapLayer1.get(), nullptr);
    // With no map left to act on, the completion must neither record the share nor disturb the
    // chooser.
    runMap1ShareCallback();
    h->advance(0.5);
    EXPECT_FALSE(cards::isShared());
    EXPECT_EQ(runningType(), "SecondScene");
}

TEST_F(Map1Test, TheSingerWalksToTheStageAndSingsThere) {
    MapScene1* m = readyMap1();
    px::Node* content = m->scrollView->getContainer();
    // The sprites of this place are not kept in fields the test could read, so it counts the
    // content's children before and after.
    const size_t before = content->getChildrenCount();
    tapContent({810, 632});  // place 1: the singer
    EXPECT_FALSE(m->item(2)->isVisible());
    EXPECT_TRUE(m->item(25)->isVisible());
    EXPECT_EQ(content->getChildrenCount(), before + 2);  // the walking singer and the crowd
    h->advance(1.05);
    EXPECT_FALSE(m->item(25)->isVisible());
    bool singing = false;
    // The singer on the stage is recognised by place and z order; the car is left out because it
    // moves about the same content.
    for (const auto& child : content->getChildren())
        singing = singing || (child->getPosition() == px::Vec2(1123, 685) &&
                              child->getLocalZOrder() == 8 && child.get() != m->car);
    EXPECT_TRUE(singing);
    // The same total as during the walk: a walker left behind would make it one more.
    EXPECT_EQ(content->getChildrenCount(), before + 2);  // the walker went, the singer came
    h->advance(1.5);
    ASSERT_NE(layerAs<ShadowScene>(), nullptr);
    EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 1);
}

}  // namespace
}  // namespace pebblox_test
