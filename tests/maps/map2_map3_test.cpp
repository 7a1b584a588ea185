// Town maps 2 and 3 under the harness with the generated pack.
#include "app/personal_api.h"
#include "games/shadow_scene.h"
#include "maps/map_scene2.h"
#include "maps/map_scene3.h"
#include "tests/maps/map_fixture.h"

namespace pebblox_test {
namespace {

// Checks by simulated taps, drags and passing time what the two maps show, which sounds they play
// and which scene follows. A test opens a map, takes the running layer as a raw pointer, lets time
// pass, then reads the layer's items and the harness's sound record. readyMap2() waits out the
// entrance first, while openMap3() returns at once, so map 3's tests start inside the entrance.
// Where a test compares the whole list of effects, it clears the record just before the tap.
// Successive advance() calls add up.
const std::string kAudio2 = "res/second_scene/audio/scene2/";
const std::string kAudio3 = "res/second_scene/audio/scene3/";
const std::string kClick = "res/public/audio/a7back.mp3";

class Map2Test : public MapTest {
  protected:
    MapScene2* readyMap2() {
        open([] { return MapScene2::createScene(); });
        h->advance(kMap2Entrance);
        return layerAs<MapScene2>();
    }
};

TEST_F(Map2Test, TheEntranceEndsReadyWithTheDecorationsMoving) {
    open([] { return MapScene2::createScene(); });
    MapScene2* m = layerAs<MapScene2>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(h->find({888}), m);
    EXPECT_EQ(h->audio().currentMusic(), kAudio2 + "sceneBg2.mp3");
    EXPECT_EQ(m->item(101)->getPosition(), px::Vec2(3356, 0));  // placed at once
    EXPECT_FALSE(m->scrollView->isTouchEnabled());
    ASSERT_NE(m->rabbit1, nullptr);
    EXPECT_EQ(m->rabbit1->getPosition(), px::Vec2(2643, 801));
    EXPECT_EQ(m->rabbit1->getLocalZOrder(), 6);
    h->advance(kMap2Entrance);
    EXPECT_TRUE(m->isTouchReady);
    EXPECT_TRUE(m->scrollView->isTouchEnabled());
    EXPECT_EQ(m->item(106)->getPosition(), px::Vec2(803, 0));
    const float y10 = m->item(10)->getPositionY();
    h->advance(1);
    EXPECT_GT(m->item(10)->getPositionY(), y10 + 25);  // floats up first
    EXPECT_LT(m->item(23)->getRotation(), -10.0f);     // swings
}

TEST_F(Map2Test, TheRabbitEarsEndWhereTheyStartedAndThemeFifteenOpens) {
    MapScene2* m = readyMap2();
    // Baseline for the count below: this place turns the two ear sprites that are already there.
    const size_t children = m->scrollView->getContainer()->getChildrenCount();
    h->audio().clear();
    tapContent({2687, 600});  // place 7
    EXPECT_EQ(effects(), std::vector<std::string>{kAudio2 + "ear.mp3"});
    h->advance(0.45);
    EXPECT_GT(m->rabbit1->getRotation(), 30);  // the ears turn apart...
    EXPECT_LT(m->rabbit2->getRotation(), -30);
    h->advance(0.4);
    EXPECT_NEAR(m->rabbit1->getRotation(), 0, 1e-3);  // ...and back where they started
    EXPECT_NEAR(m->rabbit2->getRotation(), 0, 1e-3);
    EXPECT_EQ(m->scrollView->getContainer()->getChildrenCount(), children);  // no sprite
    // This is 0.45 + 0.4 + 0.7 = 1.55 s after the tap. The game has replaced the map by then, so m
    // must not be used from here on.
    h->advance(0.7);
    ASSERT_NE(layerAs<ShadowScene>(), nullptr);
    EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 15);
    EXPECT_EQ(labels("friend_click"), std::vector<std::string>{"饼干兔家"});
}

TEST_F(Map2Test, PlaceNinePlaysOnlyTheClickAndOpensThemeSeventeen) {
    MapScene2* m = readyMap2();
    // Brings the place into view: content x 3006 at offset -1500 lies at screen x 1506 of 1920.
    scrollTo(-1500);
    const size_t children = m->scrollView->getContainer()->getChildrenCount();
    h->audio().clear();
    tapContent({3006, 995});  // place 9
    EXPECT_EQ(effects(), std::vector<std::string>{kAudio2 + "click.mp3"});
    EXPECT_EQ(m->scrollView->getContainer()->getChildrenCount(), children);
    // The two waits bracket the opening: still the map at 0.45 s, the game at 0.55 s.
    h->advance(0.45);
    EXPECT_EQ(runningType(), "MapScene2");
    h->advance(0.1);
    ASSERT_NE(layerAs<ShadowScene>(), nullptr);
    EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 17);
    EXPECT_EQ(labels("friend_click"), std::vector<std::string>{"邻居"});
}

TEST_F(Map2Test, APlaceAnimationFromTheDataFileStaysOnItsLastFrameUntilTheGameOpens) {
    MapScene2* m = readyMap2();
    tapContent({257, 533});  // place 1: the painter, hides item 2
    EXPECT_FALSE(m->item(2)->isVisible());
    px::Sprite* anim = nullptr;
    // Finds the animation by its z order of 20. If several children had it, the last would win,
    // and one that is no Sprite would give null.
    for (const auto& c : m->scrollView->getContainer()->getChildren())
        if (c->getLocalZOrder() == 20) anim = dynamic_cast<px::Sprite*>(c.get());
    ASSERT_NE(anim, nullptr);
    // The entry is optional, and ASSERT ends the test here before the lines below could read an
    // empty one.
    ASSERT_TRUE(m->placeAnimations[1].has_value());
    EXPECT_EQ(anim->getPosition(),
              px::Vec2(float(m->placeAnimations[1]->x), float(m->placeAnimations[1]->y)));
    h->advance(1.9);
    // Passing the frame count as the frame number names the last picture. It must still show at
    // 1.9 s, and the game is open at 2.05 s.
    const std::string last = PersonalApi::frameName(
        ("res/second_scene/image/scene2/animation/" + m->placeAnimations[1]->image).c_str(),
        m->placeAnimations[1]->frames);
    EXPECT_EQ(anim->getDisplayFrame()->texture()->name(), last);
    h->advance(0.15);
    ASSERT_NE(layerAs<ShadowScene>(), nullptr);
    EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 9);
}

// Map 2 searches the whole list; its rectangles do not overlap, so one tap starts one place.
TEST_F(Map2Test, EveryRectangleStartsItsOwnPlaceOnly) {
    // Indexed by place, so the order must follow placeRects: entry 7 is the ear sound and entry 9
    // the click, as in the tests above.
    const char* sounds[] = {"turn.mp3",  "click.mp3",   "turn.mp3",   "guodong.mp3",
                            "turn.mp3",  "mianbao.mp3", "hanbao.mp3", "ear.mp3",
                            "click.mp3", "click.mp3",   "click.mp3"};
    for (int place = 0; place < 11; ++place) {
        SCOPED_TRACE(place);
        MapScene2* m = readyMap2();
        const px::Rect r = m->placeRects[size_t(place)];
        // Centres the rectangle on the 1920-wide screen, held to the scroll range of -1920 to 0. A
        // middle at 257 would ask for 703 and gets 0; one at 3006 would ask for -2046 and gets
        // -1920, which puts it at screen x 1086.
        scrollTo(std::max(-1920.0f, std::min(0.0f, 960 - r.midX())));
        h->audio().clear();
        tapContent({r.midX(), r.midY()});
        // Comparing the whole list, not just looking for the sound, makes a second place started
        // by the same tap fail here.
        EXPECT_EQ(effects(), std::vector<std::string>{kAudio2 + sounds[place]});
        // Longer than the latest opening checked above, 2.05 s, so one wait serves all eleven
        // places.
        h->advance(3.1);
        ASSERT_NE(layerAs<ShadowScene>(), nullptr);
        EXPECT_EQ(layerAs<ShadowScene>()->themeIndex, 8 + place);
        // Drops the harness with its open game; readyMap2() boots a new one for the next place.
        h.reset();
    }
}

class Map3Test : public MapTest {
  protected:
    MapScene3* openMap3() {
        open([] { return MapScene3::createScene(); });
        return layerAs<MapScene3>();
    }
};

TEST_F(Map3Test, ItScrollsAndParallaxesFromTheFirstFrame) {
    MapScene3* m = openMap3();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->scrollView->isTouchEnabled());
    EXPECT_EQ(h->audio().currentMusic(), kAudio3 + "sceneBg3.mp3");
    h->drag({1500, 600}, {900, 600}, 0.3);
    // The layers are checked against the offset actually reached, so the drag need not land on an
    // exact value. At -600, for example, leftMound would be at 650 and leftSlope at 660.
    const float o = m->scrollView->getContentOffset().x;
    EXPECT_LT(o, -300);
    EXPECT_FLOAT_EQ(m->leftMound->getPositionX(), o / 3 + 850);
    EXPECT_FLOAT_EQ(m->leftSlope->getPositionX(), o / 2 + 960);
    EXPECT_FLOAT_EQ(m->rightMound->getPositionX(), o / 3 + 3100);
    EXPECT_FLOAT_EQ(m->rightSlope->getPositionX(), o / 2 + 2594);
    EXPECT_EQ(m->leftSlope->getPositionY(), 576);
}

TEST_F(Map3Test, TheSignboardsPlayOnceOneAndAHalfSecondsIn) {
    MapScene3* m = openMap3();
    px::Node* content = m->scrollView->getContainer();
    const size_t before = content->getChildrenCount();
    // The two child counts bracket the start of the signboards between 1.45 and 1.6 s; the last
    // wait ends at 3.1 s.
    h->advance(1.45);
    EXPECT_EQ(content->getChildrenCount(), before);
    EXPECT_FLOAT_EQ(m->item(5)->getScale(), 1);  // appeared at once
    h->advance(0.15);
    EXPECT_EQ(content->getChildrenCount(), before + 2);
    h->advance(1.5);
    int resting = 0;
    for (const auto& c : content->getChildren()) {
        auto* s = dynamic_cast<px::Sprite*>(c.get());
        // Skips children that are no sprite or show no picture, since name() needs a texture.
        if (!s || !s->getDisplayFrame() || !s->getDisplayFrame()->texture()) continue;
        const std::string& name = s->getDisplayFrame()->texture()->name();
        if (name.ends_with("zhaopai0005.png")) ++resting;
    }
    EXPECT_EQ(resting, 2);
    for (int tag : {1, 21, 31, 38}) EXPECT_FLOAT_EQ(m->item(tag)->getScale(), 1) << tag;
}

TEST_F(Map3Test, BackWorksAtOnceAndCardOnlyClicks) {
    MapScene3* m = openMap3();
    h->tap({1820, 1200});
    h->frames(1);
    EXPECT_EQ(effectCount(kClick), 1u);
    // Compares the layer itself, not its type, so a rebuilt map 3 would not pass.
    EXPECT_EQ(h->layer(), m);
    h->tap({100, 1200});
    h->frames(1);
    EXPECT_EQ(effectCount(kClick), 2u);
    EXPECT_EQ(runningType(), "SecondScene");
    EXPECT_EQ(Global::getInstance()->getChooseEnterType(), ENTER_RETURN);
}

TEST_F(Map3Test, APlaceSquashesItsItemWithASoundOnceTheEntranceIsOver) {
    MapScene3* m = openMap3();
    tapContent({375, 500});  // place 0 during the entrance: refused
    h->frames(1);
    EXPECT_EQ(effectCount(kAudio3 + "tap.mp3"), 0u);
    h->advance(1.6);
    tapContent({375, 500});
    // The same tap now counts. Exactly one sound also shows that the refused tap was not kept and
    // played later.
    EXPECT_EQ(effectCount(kAudio3 + "tap.mp3"), 1u);
    // The item is over 5% wider at 0.1 s, and both scales are back at 1 by 0.4 s.
    h->advance(0.1);
    EXPECT_GT(m->item(1)->getScaleX(), 1.05f);
    h->advance(0.3);
    EXPECT_FLOAT_EQ(m->item(1)->getScaleX(), 1);
    EXPECT_FLOAT_EQ(m->item(1)->getScaleY(), 1);
    EXPECT_EQ(runningType(), "MapScene3");
}

}  // namespace
}  // namespace pebblox_test
