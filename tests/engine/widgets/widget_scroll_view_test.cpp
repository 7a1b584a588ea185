/*
 * Checks how a scroll view places, sizes and moves its inner container, with a harness supplying
 * both frames and touches. The fixture builds a scene, a layer and the strip, and each test then
 * sets an offset, scrolls, resizes or drags, lets frames pass and reads the container's position
 * back. That vertical offset is the shared measure: 0 shows the bottom of the column, and the view
 * height minus the container height, a negative number, shows the top. Tests that need a known
 * start jump or set the offset first, because the strip opens at the top.
 */
#include "engine/widgets/widget_scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/harness/harness.h"

using namespace px;

namespace {

constexpr float kSlot = 299;

// A piece strip: a 300 x 750 view centred at (1670, 600) over a column of 8 slots, the
// first slot at the bottom, inside a layer that records the touches it sees.
struct Strip : ::testing::Test {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Layer> layer = Layer::create();
    RefPtr<WidgetScrollView> strip = WidgetScrollView::create({300, 750});
    int layerBegan = 0;

    void SetUp() override {
        strip->setAnchorPoint({0.5f, 0.5f});
        strip->setPosition(1670, 600);
        // Bouncing lets a finger pull the content past an end, which the spring-back test depends
        // on.
        strip->setBounceable(true);
        strip->setScrollBarEnabled(false);
        strip->setInnerContainerSize({300, kSlot * 8});
        for (int n = 1; n <= 8; ++n) {
            auto piece = Sprite::createSolid({200, kSlot}, {255, 255, 255});
            // Positions are centres, so half a slot is taken off: piece 1 sits at 149.5 and covers
            // 0 to 299, piece 8 sits at 2242.5.
            piece->setPosition(150, kSlot * float(n) - kSlot / 2);
            strip->getInnerContainer()->addChild(piece, 0, n);
        }
        auto l = std::make_shared<TouchListener>();
        l->onBegan = [this](Touch&) {
            ++layerBegan;
            return true;
        };
        layer->addTouchListener(l);
        layer->addChild(strip, 1);
        scene->addChild(layer);
        h.director().runWithScene(scene);
        h.frames(1);
    }
    float y() const { return strip->getInnerContainerPosition().y; }
    // Worked out from the current size, so it follows a resize; with 8 slots it is 750 - 2392 =
    // -1642.
    float top() const { return 750 - strip->getInnerContainerSize().height; }
};

TEST_F(Strip, IsPlacedByItsAnchorAndHoldsChildrenInTheInnerContainer) {
    EXPECT_EQ(strip->getContentSize(), Size(300, 750));
    EXPECT_EQ(strip->getBoundingBox(), Rect(1520, 225, 300, 750));
    EXPECT_EQ(strip->getInnerContainerSize(), Size(300, kSlot * 8));
    EXPECT_EQ(strip->getInnerContainer()->getChildrenCount(), 8u);
    Node* piece = strip->getInnerContainer()->getChildByTag(3);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getParent(), strip->getInnerContainer());
    EXPECT_EQ(strip->getDirection(), ScrollDirection::Vertical);
    EXPECT_FALSE(strip->isScrollBarEnabled());
    strip->getInnerContainer()->removeChildByTag(3);
    EXPECT_EQ(strip->getInnerContainer()->getChildByTag(3), nullptr);
    EXPECT_EQ(strip->getInnerContainer()->getChildrenCount(), 7u);
}

TEST_F(Strip, StartsShowingTheTopOfTheInnerContainer) {
    EXPECT_EQ(y(), 750 - kSlot * 8);
    // The top slot (8) is in view, the bottom one (1) below it.
    Vec2 topSlot = strip->getInnerContainer()->convertToWorldSpace({150, kSlot * 7.5f});
    Vec2 bottomSlot = strip->getInnerContainer()->convertToWorldSpace({150, kSlot * 0.5f});
    // At offset -1642 the centre of slot 8 lands at world y 225 + 2242.5 - 1642 = 825.5, inside
    // the view's 225 to 975. Slot 1 lands at -1267.5, far below it.
    EXPECT_TRUE(strip->getBoundingBox().containsPoint(topSlot));
    EXPECT_FALSE(strip->getBoundingBox().containsPoint(bottomSlot));
}

TEST_F(Strip, ScrollToAnEndArrivesExactlyAtTheGivenTime) {
    struct Case {
        const char* name;
        float seconds;
        bool toBottom;
        bool attenuated;
    };
    const std::vector<Case> cases = {
        {"bottom in 1 s", 1, true, false},      {"top in 1 s", 1, false, false},
        {"bottom in 2 s", 2, true, false},      {"top in 2 s", 2, false, false},
        {"bottom in 0.5 s", 0.5f, true, false}, {"bottom, attenuated", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float from = c.toBottom ? top() : 0, to = c.toBottom ? 0 : top();
        // Each case starts from the opposite end, whatever the case before left behind.
        strip->setInnerContainerPosition({0, from});
        if (c.toBottom)
            strip->scrollToBottom(c.seconds, c.attenuated);
        else
            strip->scrollToTop(c.seconds, c.attenuated);
        // The harness runs 60 frames a second, so 0.5 s is 30 frames; rounding keeps a float error
        // from losing one.
        int frames = int(std::lround(c.seconds * 60));
        std::vector<float> path;
        // Stops one frame short, so the scroll can be caught still running and then ending on
        // exactly the next frame. Entry i holds the offset after i + 1 frames, which puts the
        // halfway sample of a 60-frame scroll at index 29.
        for (int i = 0; i < frames - 1; ++i) {
            h.frames(1);
            path.push_back(y());
        }
        EXPECT_NE(path.back(), to);
        EXPECT_TRUE(strip->isAnimating());
        h.frames(1);
        EXPECT_EQ(y(), to);
        EXPECT_FALSE(strip->isAnimating());
        // Further frames must not carry the container beyond the end it reached.
        h.advance(0.5);
        EXPECT_EQ(y(), to);
        // Halfway through the time: halfway along at constant speed, further when slowing.
        float half = (path[size_t(frames / 2 - 1)] - from) / (to - from);
        if (c.attenuated)
            EXPECT_GT(half, 0.8f);
        else
            EXPECT_NEAR(half, 0.5f, 0.01f);
        // Only the constant-speed scroll has equal steps, about 27.4 units a frame for 1642 units
        // in 1 s.
        if (!c.attenuated) {
            for (size_t i = 1; i < path.size(); ++i)
                EXPECT_NEAR(path[i] - path[i - 1], (to - from) / float(frames), 0.05f);
        }
    }
}

TEST_F(Strip, JumpsGoStraightToTheEnd) {
    strip->jumpToBottom();
    EXPECT_EQ(y(), 0);
    strip->jumpToTop();
    EXPECT_EQ(y(), top());
}

TEST_F(Strip, InnerContainerIsNeverSmallerThanTheView) {
    struct Case {
        Size asked, got;
    };
    // Three slots are 897 high and fit as asked; two are only 598, so the height is raised to the
    // view's 750.
    const std::vector<Case> cases = {
        {{300, kSlot * 3}, {300, kSlot * 3}},
        {{300, kSlot * 2}, {300, 750}},
        {{100, 100}, {300, 750}},
        {{600, 900}, {600, 900}},
    };
    for (const auto& c : cases) {
        strip->setInnerContainerSize(c.asked);
        EXPECT_EQ(strip->getInnerContainerSize(), c.got);
    }
}

TEST_F(Strip, ResizingKeepsTheTopEdgeWithinTheEnds) {
    struct Case {
        const char* name;
        float start;  // offset before
        float slots;  // new height in slots
        float after;
    };
    // The top edge stays put when the offset grows by the height lost, and the result is then held
    // between the new top offset and 0. From -500, losing one slot gives -201; from 0 it would
    // give 299, which is held at 0.
    const std::vector<Case> cases = {
        {"at the top, shrink", 750 - kSlot * 8, 7, 750 - kSlot * 7},
        {"at the top, grow", 750 - kSlot * 8, 9, 750 - kSlot * 9},
        {"in the middle, shrink", -500, 7, -500 + kSlot},
        {"at the bottom, shrink", 0, 7, 0},
        {"shrink below the view", -500, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        strip->setInnerContainerSize({300, kSlot * 8});
        // Set after the size is restored, because resizing moves the offset itself.
        strip->setInnerContainerPosition({0, c.start});
        strip->setInnerContainerSize({300, kSlot * c.slots});
        EXPECT_FLOAT_EQ(y(), c.after);
    }
}

TEST_F(Strip, ShrinkingWhileScrollingToTheTopEndsAtTheNewTop) {
    strip->jumpToBottom();
    strip->scrollToTop(1, false);
    h.advance(0.5);
    // The scroll is halfway to -1642 here, and its goal must become the new top, -745. The 0.6 s
    // that follow cover the remaining half second with a little to spare.
    strip->setInnerContainerSize({300, kSlot * 5});
    h.advance(0.6);
    EXPECT_FLOAT_EQ(y(), 750 - kSlot * 5);
}

TEST_F(Strip, FingerScrollsVerticallyAndTheLayerStillSeesTheTouch) {
    strip->jumpToBottom();
    h.press({1670, 400});
    h.frames(1);
    h.move({1650, 300});
    // The finger moved by (-20, -100), but a vertical view takes only the y part.
    EXPECT_EQ(strip->getInnerContainerPosition(), Vec2(0, -100));
    // The finger rests before letting go, so the release adds no glide and -100 still holds a
    // second later.
    h.advance(0.2);
    h.release({1650, 300});
    EXPECT_EQ(layerBegan, 1);
    h.advance(1);
    EXPECT_EQ(y(), -100);
}

TEST_F(Strip, TouchOffLeavesTheStripStillButScrollsGoOn) {
    strip->setTouchEnabled(false);
    strip->jumpToBottom();
    // This drag would move the strip if touch were on; the layer must still count it.
    h.drag({1670, 400}, {1670, 200}, 0.2);
    h.advance(1);
    EXPECT_EQ(y(), 0);
    EXPECT_EQ(layerBegan, 1);
    strip->scrollToTop(0.5f, false);
    h.advance(0.5);
    EXPECT_EQ(y(), top());
}

TEST_F(Strip, PullPastTheTopSpringsBack) {
    strip->jumpToTop();
    h.press({1670, 400});
    for (int i = 1; i <= 10; ++i) {
        h.frames(1);
        h.move({1670, 400 - 20.0f * float(i)});
    }
    // The finger travelled 200 down but the content only 100: past an end it follows at half the
    // distance.
    EXPECT_FLOAT_EQ(y(), top() - 100);
    h.advance(0.2);
    h.release({1670, 200});
    h.advance(0.5);
    EXPECT_FLOAT_EQ(y(), top());
}

TEST_F(Strip, PointsConvertIntoTheInnerContainerForPicking) {
    strip->jumpToBottom();
    // The strip's bottom-left corner is (1520, 225); slot 1 spans y 0..299 of the container.
    Vec2 p = strip->getInnerContainer()->convertToNodeSpace({1670, 225 + 100});
    EXPECT_EQ(p, Vec2(150, 100));
    Node* hit = nullptr;
    for (int n = 1; n <= 8; ++n) {
        Node* piece = strip->getInnerContainer()->getChildByTag(n);
        // Bounding boxes are in the parent's coordinates, so the point must be converted to the
        // inner container first. Piece 1 covers x 50 to 250 and y 0 to 299, which holds (150,
        // 100).
        if (piece && piece->getBoundingBox().containsPoint(p)) hit = piece;
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->getTag(), 1);
}

}  // namespace
