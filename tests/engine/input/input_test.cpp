/*
 * Sends touches and keys through the harness and compares, entry by entry, the strings the
 * listeners append to a vector, so call order is checked as well as content. Most touch cases
 * share a fixture with two stacked layers; a test then alters a listener, a handler or the tree
 * and checks the whole list. Each scene is running and one frame has been stepped before input is
 * sent. The shutdown case has no list: destructors write flags that outlive the harness.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/harness/harness.h"

using namespace px;

namespace {

// Two full-screen layers, one over the other, each recording what its listener sees.
struct Overlap : ::testing::Test {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Layer> below = Layer::create();
    RefPtr<Layer> above = Layer::create();
    std::vector<std::string> events;
    // The fixture holds its own reference to both listeners, so a test can set a flag or replace a
    // handler after the listener was added, and a listener taken off its layer still exists.
    TouchListenerPtr belowL = std::make_shared<TouchListener>();
    TouchListenerPtr aboveL = std::make_shared<TouchListener>();

    void SetUp() override {
        scene->addChild(below, 0);
        scene->addChild(above, 1);
        wire(belowL, "below");
        wire(aboveL, "above");
        below->addTouchListener(belowL);
        above->addTouchListener(aboveL);
        h.director().runWithScene(scene);
        h.frames(1);
    }
    // The name is captured by value because the handlers outlive this call. Returning true from
    // onBegan takes the touch, which is what brings the later moved and ended calls. No cancel
    // handler is set, so a cancel leaves no entry unless a test adds one.
    void wire(const TouchListenerPtr& l, std::string name) {
        l->onBegan = [this, name](Touch&) {
            events.push_back(name + ":began");
            return true;
        };
        l->onMoved = [this, name](Touch&) { events.push_back(name + ":moved"); };
        l->onEnded = [this, name](Touch&) { events.push_back(name + ":ended"); };
    }
};

TEST_F(Overlap, TopMostIsAskedFirstAndBothSeeAnUnswallowedTouch) {
    // Neither listener swallows here, so taking the touch does not hide it from the layer below.
    // The ended calls run in the same top-first order.
    h.tap({100, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"above:began", "below:began", "above:ended",
                                                "below:ended"}));
}

TEST_F(Overlap, SwallowingHidesTheTouchFromListenersBelow) {
    // Swallowing works together with the true that onBegan returns. The layer below never gets a
    // began, so the move and the release pass it by as well.
    aboveL->swallow = true;
    h.press({10, 10});
    h.move({20, 20});
    h.release({20, 20});
    EXPECT_EQ(events, (std::vector<std::string>{"above:began", "above:moved", "above:ended"}));
}

TEST_F(Overlap, RefusedOrDisabledListenersPassTheTouchOn) {
    aboveL->swallow = true;
    aboveL->onBegan = [this](Touch&) {
        events.push_back("above:refused");
        return false;
    };
    // In the first tap above is asked and refuses, so its swallow flag has no effect. In the
    // second it is disabled and not even asked, which is why "above:refused" appears once.
    h.tap({1, 1});
    aboveL->enabled = false;
    h.tap({1, 1});
    EXPECT_EQ(events, (std::vector<std::string>{"above:refused", "below:began", "below:ended",
                                                "below:began", "below:ended"}));
}

TEST_F(Overlap, ZOrderNotArrivalDecidesPriority) {
    // The order changes after both listeners were added and with no frame stepped before the tap,
    // so the press must use the current z order. Both swallow, so whichever is asked first is the
    // only one to log.
    above->setLocalZOrder(-5);
    aboveL->swallow = true;
    belowL->swallow = true;
    h.tap({1, 1});
    EXPECT_EQ(events, (std::vector<std::string>{"below:began", "below:ended"}));
}

TEST_F(Overlap, ListenerDiesWithItsNodeMidTouch) {
    h.press({5, 5});
    // Removal drops the scene's reference and the two resets drop the fixture's, so the test keeps
    // neither the layer nor its listener alive when the release arrives. The touch must still end
    // for below.
    above->removeFromParent();
    above.reset();
    aboveL.reset();
    h.release({5, 5});
    EXPECT_EQ(events, (std::vector<std::string>{"above:began", "below:began", "below:ended"}));
}

TEST_F(Overlap, AListenerTakenOffItsNodeHearsNothingMore) {
    // The top handler takes the listeners off the layer below (the owner still holds them);
    // below must not hear this touch's began, nor the end of a touch it had taken.
    aboveL->onBegan = [this](Touch& t) {
        events.push_back("above:began");
        if (t.id == 1) below->removeAllListeners();
        return true;
    };
    // Touch 0 is taken by both layers. Touch 1 reaches above, whose handler strips below in the
    // middle of that dispatch, so below hears neither the began of touch 1 nor the end of touch 0.
    h.press({5, 5}, 0);
    h.press({5, 5}, 1);
    h.release({5, 5}, 1);
    h.release({5, 5}, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"above:began", "below:began", "above:began",
                                                "above:ended", "above:ended"}));
}

TEST_F(Overlap, ANewTouchWithAnActiveIdCancelsTheStaleOne) {
    // The host lost the end of touch 0; the next touch 0 is refused by everyone.
    aboveL->swallow = true;
    aboveL->onCancelled = [this](Touch&) { events.push_back("above:cancelled"); };
    h.press({5, 5});
    // The replacement handlers log nothing, so the cancel entry can come only from the first
    // press. The release then finds no listener that took the new touch.
    aboveL->onBegan = [](Touch&) { return false; };
    belowL->onBegan = [](Touch&) { return false; };
    h.press({900, 900});
    h.release({900, 900});
    EXPECT_EQ(events, (std::vector<std::string>{"above:began", "above:cancelled"}));
}

TEST_F(Overlap, EndedHandlerMayRemoveItsNodeAndItsParent) {
    // Both layers sit in a holder the handler throws away; nothing else owns them.
    auto holder = Node::create();
    scene->addChild(holder);
    for (RefPtr<Layer>* l : {&below, &above}) {
        (*l)->removeFromParent(false);
        holder->addChild(*l);
    }
    // The captures are raw pointers on purpose: a RefPtr here would let the listener own its node
    // and the holder, and the handler would no longer drop their last owner.
    aboveL->onEnded = [this, a = above.get(), hd = holder.get()](Touch&) {
        events.push_back("above:ended");
        a->removeFromParent();
        // This lets go of below too, although it took the touch and is next in line for its ended
        // call. That call must be dropped, so the list has no "below:ended".
        hd->removeFromParent();
    };
    holder.reset();
    above.reset();
    below.reset();
    h.tap({5, 5});
    h.frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"above:began", "below:began", "above:ended"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST(TouchAtShutdown, ANodeHeldOnlyByItsTouchGoesBeforeTheSceneItCameFrom) {
    // A dragged piece taken off its board mid-drag, the touch never ended, then the engine
    // shuts down: the piece's last words to its board must find the board still there.
    struct Board : Layer {
        bool* alive;
        explicit Board(bool* a) : alive(a) { *alive = true; }
        ~Board() override { *alive = false; }
    };
    struct Piece : Node {
        bool* boardAlive;
        bool* sawBoard;
        Piece(bool* b, bool* s) : boardAlive(b), sawBoard(s) {}
        // Records whether the board was alive at the moment the piece died. The flag starts false,
        // so it ends true only if this destructor ran before the board's.
        ~Piece() override { *sawBoard = *boardAlive; }
    };
    bool boardAlive = false, sawBoard = false;
    {
        // Declared first, so destroyed last: the test's own references to the listener, piece,
        // board and scene are gone by the time the harness shuts down.
        Harness h;
        auto scene = Scene::create();
        auto board = make<Board>(&boardAlive);
        auto piece = make<Piece>(&boardAlive, &sawBoard);
        auto l = std::make_shared<TouchListener>();
        l->onBegan = [](Touch&) { return true; };
        piece->addTouchListener(l);
        board->addChild(piece);
        scene->addChild(board);
        h.director().runWithScene(scene);
        h.frames(1);
        h.press({5, 5});
        // The piece now has no parent and its touch is still down, so once the local reference
        // goes, the touch is what keeps it alive.
        piece->removeFromParent();
    }
    EXPECT_FALSE(boardAlive);
    EXPECT_TRUE(sawBoard);
}

TEST_F(Overlap, TouchLocationsAreDesignCoordinatesFromTheFrame) {
    Harness small({.frameWidth = 960, .frameHeight = 640});
    auto s = Scene::create();
    Vec2 seen;
    auto l = std::make_shared<TouchListener>();
    l->onBegan = [&](Touch& t) {
        seen = t.getLocation();
        return true;
    };
    s->addTouchListener(l);
    small.director().runWithScene(s);
    small.frames(1);
    // The frame is half the design size, so (96, 64) doubles to (192, 128). Frame y runs down from
    // the top and design y up from the bottom, which gives 1280 - 128 = 1152.
    small.director().touchBegan(0, small.director().frameToDesign({96, 64}));
    EXPECT_FLOAT_EQ(seen.x, 192);
    EXPECT_FLOAT_EQ(seen.y, 1280 - 128);
}

TEST(Keys, PressedAndReleasedReachEveryKeyListenerOfTheScene) {
    Harness h;
    auto scene = Scene::create();
    auto layer = Layer::create();
    scene->addChild(layer);
    std::vector<std::string> seen;
    auto k = std::make_shared<KeyListener>();
    k->onPressed = [&](int c) { seen.push_back("down " + std::to_string(c)); };
    k->onReleased = [&](int c) { seen.push_back("up " + std::to_string(c)); };
    layer->addKeyListener(k);
    h.director().runWithScene(scene);
    h.frames(1);
    // One call sends both the press and the release.
    h.key(kKeyBack);
    EXPECT_EQ(seen, (std::vector<std::string>{"down 4", "up 4"}));
}

TEST(Keys, AKeyListenerTakenOffDuringADispatchHearsNothingMore) {
    Harness h;
    auto scene = Scene::create();
    auto layer = Layer::create();
    scene->addChild(layer);
    std::vector<std::string> seen;
    auto first = std::make_shared<KeyListener>(), second = std::make_shared<KeyListener>();
    first->onPressed = [&](int) {
        seen.push_back("first");
        // The test still holds the second listener, so its silence must come from being taken off
        // the layer, not from being destroyed.
        layer->removeAllListeners();
    };
    second->onPressed = [&](int) { seen.push_back("second"); };
    layer->addKeyListener(first);
    layer->addKeyListener(second);
    h.director().runWithScene(scene);
    h.frames(1);
    h.key(kKeyBack);
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

}  // namespace
