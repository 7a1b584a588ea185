/*
 * Drives a menu of image buttons with simulated touches and checks which callback runs, which
 * picture shows and which touches reach the layer below. The fixture hangs the menu in a layer
 * with its own listener; button callbacks append their sender to a shared log, while a counter
 * notes the touches the menu let through. A press on an item claims the finger, moves change the
 * selected item, and the release activates whatever is selected then. The last test stands apart
 * and builds items from image files.
 */
#include "engine/widgets/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/harness/harness.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

using namespace px;

namespace {

constexpr Color3B kRed{255, 0, 0}, kBlue{0, 0, 255}, kGrey{128, 128, 128};

// The callback keeps the raw log pointer, so the vector must outlive any tap on the item. Without
// withDisabled the third picture is null, which is how the fallback to the normal picture gets
// tested.
RefPtr<MenuItemImage> button(int tag, Vec2 at, std::vector<Ref*>* log, bool withDisabled = true) {
    auto item = MenuItemImage::createWithSprites(
        Sprite::createSolid({100, 60}, kRed), Sprite::createSolid({100, 60}, kBlue),
        withDisabled ? Sprite::createSolid({100, 60}, kGrey) : nullptr,
        [log](Ref* sender) { log->push_back(sender); });
    item->setTag(tag);
    item->setPosition(at);
    return item;
}

// A screen layer with a menu of two buttons, 100 x 60, centred at (300, 300) and (600, 300),
// and a listener on the layer below the menu recording the touches it is offered.
struct MenuScreen : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the harness exists before the
    // nodes and goes after them.
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Layer> layer = Layer::create();
    std::vector<Ref*> pressed;
    RefPtr<MenuItemImage> one = button(1, {300, 300}, &pressed);
    RefPtr<MenuItemImage> two = button(2, {600, 300}, &pressed, false);
    RefPtr<Menu> menu = Menu::create({one.get(), two.get()});
    // Counts presses that got past the menu; 0 after a tap means the menu swallowed it.
    int layerBegan = 0;

    void SetUp() override {
        auto l = std::make_shared<TouchListener>();
        l->onBegan = [this](Touch&) {
            ++layerBegan;
            return true;
        };
        layer->addTouchListener(l);
        // The menu is drawn above its layer, so it is offered a touch before the layer's listener.
        layer->addChild(menu, 5);
        scene->addChild(layer);
        h.director().runWithScene(scene);
        h.frames(1);
    }
    // Press at the first point, move through the middle ones, release at the last.
    void gesture(const std::vector<Vec2>& path) {
        // The path needs at least one point, since front() and back() are read unconditionally.
        h.press(path.front());
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            h.frames(1);
            h.move(path[i]);
        }
        h.frames(1);
        // The finger reaches the last point by a move before it lifts, so the selection is up to
        // date at the release. A one-point path is a plain tap with no move.
        if (path.size() > 1) h.move(path.back());
        h.release(path.back());
    }
    // The log holds unowned pointers, so call this while the senders are alive. The cast relies on
    // the log receiving nothing but menu items.
    std::vector<int> pressedTags() const {
        std::vector<int> tags;
        for (Ref* r : pressed) tags.push_back(static_cast<Node*>(r)->getTag());
        return tags;
    }
};

TEST_F(MenuScreen, StartsAtTheOriginWithItemsInItsParentsSpace) {
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    // Centre (300, 300) less half of 100 x 60 gives the corner (250, 270). With the menu at the
    // origin, item coordinates equal the layer's.
    EXPECT_EQ(one->getBoundingBox(), Rect(250, 270, 100, 60));
    EXPECT_EQ(menu->itemAt({300, 300}), one.get());
    EXPECT_EQ(menu->itemAt({600, 300}), two.get());
    EXPECT_EQ(menu->itemAt({450, 300}), nullptr);
}

struct GestureCase {
    const char* name;
    std::vector<Vec2> path;
    std::vector<int> pressed;
};

TEST_F(MenuScreen, CallsBackOnceForTheItemUnderTheLiftedFinger) {
    // Item one covers 250..350 by 270..330 with its edges included: (350, 330) hits and x = 351
    // misses. The item under the finger at the release counts, not the one first pressed, but a
    // press that begins between items is not claimed, so sliding on later does nothing.
    const std::vector<GestureCase> cases = {
        {"tap on the centre", {{300, 300}}, {1}},
        {"tap on the corner", {{350, 330}}, {1}},
        {"tap just outside", {{351, 300}}, {}},
        {"small wobble stays on", {{300, 300}, {310, 305}, {320, 310}}, {1}},
        {"slide off and release", {{300, 300}, {330, 300}, {800, 800}}, {}},
        {"slide off and back", {{300, 300}, {800, 800}, {310, 300}}, {1}},
        {"slide onto the other item", {{300, 300}, {450, 300}, {600, 300}}, {2}},
        {"begin outside, slide on", {{450, 300}, {300, 300}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        gesture(c.path);
        EXPECT_EQ(pressedTags(), c.pressed);
        // Whatever way the gesture ended, no item may be left looking pressed or selected, or the
        // next case would start from a stale state.
        EXPECT_EQ(one->currentImage(), one->getNormalImage());
        EXPECT_EQ(two->currentImage(), two->getNormalImage());
        EXPECT_EQ(menu->selectedItem(), nullptr);
    }
}

TEST_F(MenuScreen, TheSenderIsTheItemItself) {
    h.tap({600, 300});
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], static_cast<Ref*>(two.get()));
}

TEST_F(MenuScreen, ShowsThePressedPictureOnlyWhileTheFingerIsOnTheItem) {
    // Checks all three pictures, so that exactly the expected one is visible.
    auto shows = [&](Sprite* expected) {
        for (Sprite* s : {one->getNormalImage(), one->getSelectedImage(), one->getDisabledImage()})
            EXPECT_EQ(s->isVisible(), s == expected);
    };
    shows(one->getNormalImage());
    h.press({300, 300});
    EXPECT_TRUE(one->isSelected());
    shows(one->getSelectedImage());
    h.move({500, 500});
    shows(one->getNormalImage());
    h.move({300, 290});
    shows(one->getSelectedImage());
    h.release({300, 290});
    shows(one->getNormalImage());
    EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
}

TEST_F(MenuScreen, SwallowsTheTouchesItTakesAndPassesOnTheOthers) {
    h.tap({300, 300});
    EXPECT_EQ(layerBegan, 0);
    // x = 450 lies in the gap between the items, 350..550.
    h.tap({450, 300});
    EXPECT_EQ(layerBegan, 1);
}

TEST_F(MenuScreen, DisabledItemShowsItsDisabledPictureAndTakesNoTouch) {
    one->setEnabled(false);
    two->setEnabled(false);
    EXPECT_EQ(one->currentImage(), one->getDisabledImage());
    EXPECT_TRUE(one->getDisabledImage()->isVisible());
    EXPECT_FALSE(one->getNormalImage()->isVisible());
    // Without a disabled picture the normal one stays.
    EXPECT_EQ(two->currentImage(), two->getNormalImage());
    h.tap({300, 300});
    h.tap({600, 300});
    EXPECT_TRUE(pressed.empty());
    // Both taps reached the layer: a disabled item does not shield what lies under it.
    EXPECT_EQ(layerBegan, 2);
    one->setEnabled(true);
    EXPECT_EQ(one->currentImage(), one->getNormalImage());
    h.tap({300, 300});
    EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
}

TEST_F(MenuScreen, ItemDisabledWhilePressedIsNotActivated) {
    h.press({300, 300});
    // Disabling drops the selection at once, so the release finds nothing to activate.
    one->setEnabled(false);
    h.release({300, 300});
    EXPECT_TRUE(pressed.empty());
    EXPECT_FALSE(one->isSelected());
}

TEST_F(MenuScreen, MenuThatIsOffTakesNoTouch) {
    struct Off {
        const char* name;
        std::function<void(MenuScreen&)> off, on;
    };
    const std::vector<Off> cases = {
        {"disabled", [](MenuScreen& s) { s.menu->setEnabled(false); },
         [](MenuScreen& s) { s.menu->setEnabled(true); }},
        {"hidden", [](MenuScreen& s) { s.menu->setVisible(false); },
         [](MenuScreen& s) { s.menu->setVisible(true); }},
        {"parent hidden", [](MenuScreen& s) { s.layer->setVisible(false); },
         [](MenuScreen& s) { s.layer->setVisible(true); }},
        {"item hidden", [](MenuScreen& s) { s.one->setVisible(false); },
         [](MenuScreen& s) { s.one->setVisible(true); }},
    };
    // Each case taps twice, once switched off and once switched back on, to show that the off
    // state leaves nothing behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        layerBegan = 0;
        c.off(*this);
        h.tap({300, 300});
        EXPECT_TRUE(pressed.empty());
        // This holds for the hidden parent too: the layer's own listener still hears the tap,
        // while the menu inside it declines because an ancestor is invisible.
        EXPECT_EQ(layerBegan, 1);
        c.on(*this);
        h.tap({300, 300});
        EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
    }
}

TEST_F(MenuScreen, MenuSwitchedOffMidTouchActivatesNothing) {
    h.press({300, 300});
    menu->setEnabled(false);
    h.release({300, 300});
    EXPECT_TRUE(pressed.empty());
    // The pressed picture has to go back as well, although no normal release was handled.
    EXPECT_EQ(one->currentImage(), one->getNormalImage());
}

TEST_F(MenuScreen, OverlappingMenusTheTopOneWinsAndSwallows) {
    std::vector<Ref*> topPressed;
    auto cover = button(9, {300, 300}, &topPressed);
    auto top = Menu::create({cover.get()});
    // Order 6 puts this menu above the fixture's, which is at 5, so it is asked first.
    layer->addChild(top, 6);
    h.tap({300, 300});
    EXPECT_TRUE(pressed.empty());
    ASSERT_EQ(topPressed.size(), 1u);
    EXPECT_EQ(topPressed[0], static_cast<Ref*>(cover.get()));
    EXPECT_EQ(layerBegan, 0);
    // Where the top menu has no item the one below answers.
    h.tap({600, 300});
    EXPECT_EQ(pressedTags(), (std::vector<int>{2}));
    // A hidden menu stops shielding the one below, so the same point now reaches item one.
    top->setVisible(false);
    h.tap({300, 300});
    EXPECT_EQ(pressedTags(), (std::vector<int>{2, 1}));
    EXPECT_EQ(topPressed.size(), 1u);
}

TEST_F(MenuScreen, OverlappingItemsTheTopMostIsPressed) {
    struct Case {
        const char* name;
        int zOne, zCover;
        int expected;
    };
    const std::vector<Case> cases = {
        {"cover has higher z", 0, 1, 7},
        {"item has higher z", 2, 1, 1},
        {"equal z: later arrival", 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pressed.clear();
        one->setLocalZOrder(c.zOne);
        // The cover spans 270..370, so the tap at x = 310 lies on both items and only the drawing
        // order can decide.
        auto cover = button(7, {320, 300}, &pressed);
        menu->addChild(cover, c.zCover);
        h.tap({310, 300});
        EXPECT_EQ(pressedTags(), (std::vector<int>{c.expected}));
        // Takes the cover away so that the next case starts again with the two fixture items.
        cover->removeFromParent();
    }
}

TEST_F(MenuScreen, HitTestFollowsTheMenusTransform) {
    menu->setPosition(100, 50);
    menu->setScale(2);
    // Item one now spans (600..800, 590..710) on the screen.
    EXPECT_EQ(menu->itemAt({300, 300}), nullptr);
    // Taken back into menu space this is ((790 - 100) / 2, (700 - 50) / 2) = (345, 325), just
    // inside the item's corner at (350, 330).
    h.tap({790, 700});
    EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
}

TEST_F(MenuScreen, ScaledItemIsHitWhereItIsDrawn) {
    one->setScale(0.5f);  // now 50 x 30 around (300, 300)
    // x = 340 is within the unscaled box but beyond the scaled edge at 325; (324, 314) below is
    // just inside the scaled corner (325, 315).
    EXPECT_EQ(menu->itemAt({340, 300}), nullptr);
    h.tap({324, 314});
    EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
}

TEST_F(MenuScreen, SecondFingerOnAnItemIsSwallowedAndIgnored) {
    h.press({300, 300}, 0);
    h.press({600, 300}, 1);  // on the other item
    h.press({450, 300}, 2);  // between the items
    // The one count is finger 2's. Finger 1 landed on an item, so the menu keeps it from the layer
    // even though it does not act on it.
    EXPECT_EQ(layerBegan, 1);
    EXPECT_TRUE(one->isSelected());
    EXPECT_FALSE(two->isSelected());
    h.release({600, 300}, 1);
    h.release({450, 300}, 2);
    EXPECT_TRUE(pressed.empty());
    h.release({300, 300}, 0);
    EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
}

TEST_F(MenuScreen, TouchWhoseEndWasLostDoesNotBlockTheMenu) {
    h.press({300, 300});
    h.press({600, 300});  // same finger id again: the first touch's end never came
    // The new press replaces the touch being tracked and clears its selection; otherwise the menu
    // would wait for a release that never arrives.
    EXPECT_FALSE(one->isSelected());
    EXPECT_TRUE(two->isSelected());
    h.release({600, 300});
    EXPECT_EQ(pressedTags(), (std::vector<int>{2}));
}

TEST_F(MenuScreen, CallbackMayRemoveTheMenu) {
    // This replaces the fixture's callback, so it has to log the sender itself. Removing the menu
    // here happens while the menu is still handling the release; the fixture's RefPtr keeps it
    // alive for the checks below.
    one->setCallback([&](Ref* sender) {
        pressed.push_back(sender);
        menu->removeFromParent();
    });
    h.tap({300, 300});
    h.frames(1);
    EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
    EXPECT_EQ(menu->getParent(), nullptr);
}

TEST_F(MenuScreen, MenuLeavingMidTouchForgetsIt) {
    h.press({300, 300});
    menu->removeFromParent();
    h.release({300, 300});
    EXPECT_FALSE(one->isSelected());
    // Back in the scene, the menu must accept a new finger. The single tag at the end also shows
    // that the earlier release activated nothing.
    layer->addChild(menu, 5);
    h.tap({300, 300});
    EXPECT_EQ(pressedTags(), (std::vector<int>{1}));
}

TEST(MenuItemImageFiles, PicturesComeFromFilesAndAreCentred) {
    Harness h;
    px::testing::TempAssets assets;
    assets.writeBytes("normal.png", px::testing::solidPng(80, 40, 255, 255, 255));
    assets.writeBytes("big.png", px::testing::solidPng(120, 40, 255, 255, 255));
    assets.writeBytes("off.png", px::testing::solidPng(80, 40, 128, 128, 128));
    auto item =
        MenuItemImage::create(px::services().textures(), "normal.png", "big.png", "off.png");
    EXPECT_EQ(item->getContentSize(), Size(80, 40));
    EXPECT_EQ(item->getNormalImage()->getTexture()->name(), "normal.png");
    EXPECT_EQ(item->getSelectedImage()->getTexture()->name(), "big.png");
    EXPECT_EQ(item->getDisabledImage()->getTexture()->name(), "off.png");
    // The wider pressed picture stays centred on the item.
    EXPECT_EQ(item->getSelectedImage()->getBoundingBox(), Rect(-20, 0, 120, 40));
    auto plain = MenuItemImage::create(px::services().textures(), "normal.png", "big.png");
    EXPECT_EQ(plain->getDisabledImage(), nullptr);
}

}  // namespace
