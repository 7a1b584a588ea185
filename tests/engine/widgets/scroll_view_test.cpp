/*
 * Drives a ScrollView with simulated fingers and time and checks its content offset, which is the
 * position of the content container inside the view. The offset runs from view size minus content
 * size up to 0, so it goes negative as the content moves left. A finger drags the content; on
 * release it either rests, glides on, or springs back from past an end, and the tests step frames
 * to watch this happen. A delegate records the reported changes, and a listener on the layer below
 * counts the touches that the view lets through.
 */
#include "engine/widgets/scroll_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/harness/harness.h"

using namespace px;

namespace {

// Records every offset the view reports.
struct Recorder : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    int zooms = 0;
    // Reads the offset back from the view during the call, so the tests can tell that the report
    // comes after the change has been made.
    void scrollViewDidScroll(ScrollView* v) override { offsets.push_back(v->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

// A town-map-like screen: a full-screen view over content 3840 x 1280, scrolling sideways,
// inside a layer whose own listener records the touches it sees.
struct MapView : ::testing::Test {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Layer> layer = Layer::create();
    RefPtr<ScrollView> view = ScrollView::create({1920, 1280});
    Recorder rec;
    int layerBegan = 0, layerEnded = 0;

    void SetUp() override {
        view->setContainerSize({3840, 1280});
        view->setDirection(ScrollDirection::Horizontal);
        view->setDelegate(&rec);
        auto l = std::make_shared<TouchListener>();
        // This listener swallows, yet scrolling still works because the view lies above the layer
        // and gets the touch first. A count of 1 shows that the view passed it on.
        l->swallow = true;
        l->onBegan = [this](Touch&) {
            ++layerBegan;
            return true;
        };
        l->onEnded = [this](Touch&) { ++layerEnded; };
        layer->addTouchListener(l);
        layer->addChild(view, 2);
        scene->addChild(layer);
        h.director().runWithScene(scene);
        h.frames(1);
    }
    float x() const { return view->getContentOffset().x; }
    // Drags by `by` in frame steps over `seconds`, then holds still long enough that the
    // release carries no speed.
    void slowDrag(Vec2 from, Vec2 by, double seconds = 0.25) {
        Vec2 to = from + by;
        h.press(from);
        // 0.25 s gives 15 steps at 60 frames a second. The small subtraction keeps a product just
        // above a whole number from adding a step, and the minimum of 1 avoids dividing by zero.
        int n = std::max(1, int(std::ceil(seconds * 60 - 1e-6)));
        for (int i = 1; i <= n; ++i) {
            h.frames(1);
            // Computed from the start rather than added up, so the last step lands on from + by
            // without accumulated rounding.
            h.move(from + by * (float(i) / float(n)));
        }
        h.advance(0.2);
        // A repeated move to the same point after the pause shows the finger at rest just before
        // it lifts.
        h.move(to);
        h.release(to);
    }
};

TEST(ScrollViewDefaults, SuitATownMap) {
    auto v = ScrollView::create({1920, 1280});
    EXPECT_EQ(v->getDirection(), ScrollDirection::Horizontal);
    EXPECT_TRUE(v->isBounceable());
    EXPECT_TRUE(v->isTouchEnabled());
    EXPECT_TRUE(v->isClippingToBounds());
    EXPECT_EQ(v->getPosition(), Vec2(0, 0));
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(v->getViewSize(), Size(1920, 1280));
    EXPECT_EQ(v->getBoundingBox(), Rect(0, 0, 1920, 1280));
}

TEST_F(MapView, OffsetRangeFollowsViewAndContent) {
    struct Case {
        Size view, content;
        Vec2 min;
    };
    // The minimum is view minus content on each axis, but not above 0: 1706 - 3840 = -2134, while
    // content smaller than the view cannot move at all. The last row has a vertical range although
    // the direction is horizontal, so the range does not depend on direction.
    const std::vector<Case> cases = {
        {{1920, 1280}, {3840, 1280}, {-1920, 0}},
        {{1706, 1280}, {3840, 1280}, {-2134, 0}},
        {{1920, 1280}, {1000, 500}, {0, 0}},
        {{300, 750}, {300, 2392}, {0, -1642}},
    };
    for (const auto& c : cases) {
        view->setViewSize(c.view);
        view->setContainerSize(c.content);
        EXPECT_EQ(view->minContainerOffset(), c.min);
        EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
        EXPECT_EQ(view->getContainerSize(), c.content);
        EXPECT_EQ(view->getViewSize(), c.view);
    }
}

TEST_F(MapView, SettingAnOffsetRestoresItWithinTheEnds) {
    struct Case {
        Vec2 asked, got;
    };
    // Values past an end are clamped, not bounced: -5000 becomes -1920, and y = 50 becomes 0
    // because the content is exactly as tall as the view.
    const std::vector<Case> cases = {
        {{-1234, 0}, {-1234, 0}}, {{-1920, 0}, {-1920, 0}}, {{-5000, 0}, {-1920, 0}},
        {{300, 0}, {0, 0}},       {{-100, 50}, {-100, 0}},
    };
    for (const auto& c : cases) {
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.got);
        EXPECT_EQ(view->getContainer()->getPosition(), c.got);
        // Half a second later nothing has moved, so setting an offset starts no spring or glide.
        h.advance(0.5);
        EXPECT_EQ(view->getContentOffset(), c.got);
    }
}

TEST_F(MapView, ContainerPlacedDirectlyIsWhereTheFingerStarts) {
    // A restore may put the content container itself at a saved position.
    view->getContainer()->setPosition(-700, 0);
    EXPECT_EQ(view->getContentOffset(), Vec2(-700, 0));
    // The drag has to start from the container's actual position, giving -700 - 100 = -800, and
    // not from an offset remembered earlier.
    slowDrag({1000, 600}, {-100, 0});
    EXPECT_FLOAT_EQ(x(), -800);
}

TEST_F(MapView, ShrinkingTheContentKeepsTheOffsetInRange) {
    view->setContentOffset({-1800, 0});
    view->setContainerSize({2400, 1280});
    // The new minimum is 1920 - 2400 = -480, so the old -1800 is pulled in without waiting for a
    // touch.
    EXPECT_EQ(view->getContentOffset(), Vec2(-480, 0));
}

TEST_F(MapView, FingerMovesTheOffsetAlongTheAllowedAxes) {
    struct Case {
        const char* name;
        ScrollDirection dir;
        Size content;
        Vec2 by, offset;
    };
    const std::vector<Case> cases = {
        {"horizontal", ScrollDirection::Horizontal, {3840, 1280}, {-200, -100}, {-200, 0}},
        {"vertical", ScrollDirection::Vertical, {1920, 2560}, {-200, -100}, {0, -100}},
        {"both", ScrollDirection::Both, {3840, 2560}, {-200, -100}, {-200, -100}},
        {"none", ScrollDirection::None, {3840, 2560}, {-200, -100}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setDirection(c.dir);
        view->setContainerSize(c.content);
        view->setContentOffset({0, 0});
        h.press({1000, 600});
        h.frames(1);
        h.move(Vec2(1000, 600) + c.by * 0.5f);
        h.frames(1);
        h.move(Vec2(1000, 600) + c.by);
        EXPECT_EQ(view->getContentOffset(), c.offset);
        // A cancelled touch leaves no glide behind, so the next direction starts at rest.
        h.cancel(Vec2(1000, 600) + c.by);
        h.advance(0.5);
    }
}

TEST_F(MapView, PullingPastAnEndResistsThenSpringsBack) {
    struct Case {
        const char* name;
        bool bounce;
        Vec2 start;
        float by;
        float pulled;  // offset while the finger holds, past or at the end
        float settled;
    };
    // Past an end the content follows at half the finger's distance. From -100, a pull of 300
    // would reach 200, which is shown as 100; a pull of 4000 would show 2000 but is held at 960,
    // half of the 1920 wide view.
    const std::vector<Case> cases = {
        {"left end with bounce", true, {0, 0}, 200, 100, 0},
        {"left end without bounce", false, {0, 0}, 200, 0, 0},
        {"right end with bounce", true, {-1920, 0}, -200, -2020, -1920},
        {"right end without bounce", false, {-1920, 0}, -200, -1920, -1920},
        {"inside then past", true, {-100, 0}, 300, 100, 0},
        {"far pull stops at half a view", true, {0, 0}, 4000, 960, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setBounceable(c.bounce);
        view->setContentOffset(c.start);
        h.press({900, 600});
        for (int i = 1; i <= 10; ++i) {
            h.frames(1);
            h.move({900 + c.by * float(i) / 10, 600});
        }
        EXPECT_FLOAT_EQ(x(), c.pulled);
        // Holding still removes the speed, so the release tests the spring alone and not a glide.
        h.advance(0.2);
        h.release({900 + c.by, 600});
        if (c.pulled != c.settled) {
            h.frames(1);
            // Springing back takes time: one frame later it is still past the end.
            EXPECT_NE(x(), c.settled);
            // The offset must still be on the side it was pulled to, so the spring has not jumped
            // across the end.
            EXPECT_EQ(x() > c.settled, c.by > 0);
        }
        // The margin of 0.05 s covers the rounding of the spring time to whole frames.
        h.advance(ScrollView::kBounceSeconds + 0.05);
        EXPECT_FLOAT_EQ(x(), c.settled);
        EXPECT_FALSE(view->isAnimating());
    }
}

TEST_F(MapView, DraggingBackFromPastTheEndFollowsTheFingerAtOnce) {
    h.press({900, 600});
    h.frames(1);
    h.move({1300, 600});  // 400 past the left end: shows 200
    EXPECT_FLOAT_EQ(x(), 200);
    h.frames(1);
    // Resistance is worked out from the total travel since the press: 200 past the end shows 100.
    // Were it applied to each move instead, the content would lag behind the finger on the way
    // back.
    h.move({1100, 600});
    EXPECT_FLOAT_EQ(x(), 100);
    h.frames(1);
    h.move({500, 600});  // back past the start: 400 left of where it began
    EXPECT_FLOAT_EQ(x(), -400);
    h.cancel({500, 600});
}

TEST_F(MapView, ReleaseWithSpeedGlidesThenStops) {
    view->setContentOffset({-960, 0});
    h.drag({1200, 600}, {1000, 600}, 0.1);  // 2000 units per second to the left
    ASSERT_TRUE(view->isDecelerating());
    float atRelease = x();
    std::vector<float> path;
    for (int i = 0; i < 6 * 60; ++i) {
        h.frames(1);
        path.push_back(x());
    }
    EXPECT_LT(path.front(), atRelease);
    // The offset may not turn back at any frame, as this glide ends before it reaches an end of
    // the content.
    for (size_t i = 1; i < path.size(); ++i) EXPECT_LE(path[i], path[i - 1]);
    // It slows down: the first half second covers more than the next one.
    EXPECT_GT(path[0] - path[30], path[30] - path[60]);
    EXPECT_FALSE(view->isDecelerating());
    // Index size - 61 is 60 frames before the last one.
    EXPECT_EQ(path.back(), path[path.size() - 61]);  // still for the last second
    EXPECT_GE(x(), -1920);
    EXPECT_LT(x(), atRelease - 100);
}

TEST_F(MapView, ReleaseWithoutSpeedStaysPut) {
    view->setContentOffset({-960, 0});
    slowDrag({1200, 600}, {-300, 0});
    EXPECT_FLOAT_EQ(x(), -1260);
    EXPECT_FALSE(view->isDecelerating());
    h.advance(1);
    EXPECT_FLOAT_EQ(x(), -1260);
}

TEST_F(MapView, GlidePastAnEndComesBackToIt) {
    struct Case {
        const char* name;
        bool bounce;
        Vec2 start;
        Vec2 from, to;
        float end;
    };
    // Each drag covers 300 units in 0.1 s from 100 units short of an end, so it leaves at speed
    // and at or past that end.
    const std::vector<Case> cases = {
        {"left, bouncing", true, {-100, 0}, {800, 600}, {1100, 600}, 0},
        {"left, not bouncing", false, {-100, 0}, {800, 600}, {1100, 600}, 0},
        {"right, bouncing", true, {-1820, 0}, {1100, 600}, {800, 600}, -1920},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setBounceable(c.bounce);
        view->setContentOffset(c.start);
        h.drag(c.from, c.to, 0.1);
        // Starts at the end itself and is moved only outwards, so any difference afterwards is
        // overshoot.
        float furthest = c.end;
        for (int i = 0; i < 4 * 60; ++i) {
            h.frames(1);
            furthest = c.end == 0 ? std::max(furthest, x()) : std::min(furthest, x());
        }
        if (c.bounce)
            EXPECT_NE(furthest, c.end);
        else
            EXPECT_EQ(furthest, c.end);
        EXPECT_FLOAT_EQ(x(), c.end);
        EXPECT_FALSE(view->isDecelerating() || view->isAnimating());
    }
}

TEST_F(MapView, DelegateHearsEveryOffsetChange) {
    view->setContentOffset({-500, 0});
    view->setContentOffset({-500, 0});  // no change, no call
    ASSERT_EQ(rec.offsets, (std::vector<Vec2>{{-500, 0}}));
    rec.offsets.clear();
    h.press({1000, 600});
    h.frames(1);
    h.move({900, 600});
    h.frames(1);
    h.move({850, 600});
    // Two moves give two reports, and the press itself gives none.
    EXPECT_EQ(rec.offsets, (std::vector<Vec2>{{-600, 0}, {-650, 0}}));
    h.release({850, 600});
    // Taken after the release, so the growth checked below comes from the glide and not from the
    // drag.
    size_t calls = rec.offsets.size();
    h.advance(3);
    // The glide keeps reporting, each report being where the content was then.
    EXPECT_GT(rec.offsets.size(), calls + 10);
    EXPECT_EQ(rec.offsets.back(), view->getContentOffset());
    view->setZoomScale(1.5f);
    EXPECT_EQ(rec.zooms, 1);
}

TEST_F(MapView, AnimatedOffsetArrivesAfterTheBounceTime) {
    view->setContentOffset({-1000, 0}, true);
    // An animated change does nothing until a frame runs.
    EXPECT_EQ(x(), 0);
    // Stops one frame short of the full bounce time; the single frame after it must land on the
    // target exactly.
    h.frames(int(ScrollView::kBounceSeconds * 60) - 1);
    EXPECT_GT(x(), -1000);
    EXPECT_LT(x(), -500);  // eases out: most of the way early
    h.frames(1);
    EXPECT_EQ(x(), -1000);
}

TEST_F(MapView, TouchOffIgnoresFingers) {
    view->setTouchEnabled(false);
    h.drag({1000, 600}, {600, 600}, 0.2);
    h.advance(1);
    EXPECT_EQ(x(), 0);
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(layerBegan, 1);  // the layer still sees the touch
    view->setTouchEnabled(true);
    slowDrag({1000, 600}, {-400, 0});
    EXPECT_FLOAT_EQ(x(), -400);
}

TEST_F(MapView, TouchTurnedOffMidDragStopsFollowing) {
    h.press({1000, 600});
    h.frames(1);
    h.move({900, 600});
    view->setTouchEnabled(false);
    // Turning touch off lets go of the finger at once. The later move to 500 and the release are
    // ignored, so the offset keeps the -100 of the first move and no glide starts.
    EXPECT_FALSE(view->isTouching());
    h.frames(1);
    h.move({500, 600});
    h.release({500, 600});
    h.advance(1);
    EXPECT_FLOAT_EQ(x(), -100);
}

TEST_F(MapView, TellsTapsFromScrollsAndNeverSwallows) {
    struct Case {
        float travel;
        bool moved;
    };
    // The limit is 10 units and is itself still a tap; 11 counts as a scroll.
    const std::vector<Case> cases = {{0, false}, {5, false}, {10, false}, {11, true}, {300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        // Starts mid-range so that neither end gets in the way of the movement.
        view->setContentOffset({-960, 0});
        layerBegan = layerEnded = 0;
        h.press({1000, 600});
        h.frames(1);
        h.move({1000 - c.travel, 600});
        EXPECT_EQ(view->isDragging(), c.moved);
        h.advance(0.2);
        h.release({1000 - c.travel, 600});
        EXPECT_FALSE(view->isDragging());
        // Unlike the dragging flag, this one outlasts the release, so code handling the end of the
        // touch can still tell a tap from a scroll.
        EXPECT_EQ(view->isTouchMoved(), c.moved);
        EXPECT_EQ(layerBegan, 1);
        EXPECT_EQ(layerEnded, 1);
    }
}

TEST_F(MapView, OnlyTouchesBeginningInsideTheViewScroll) {
    view->setViewSize({800, 600});
    view->setPosition(200, 100);
    // The view now covers x 200..1000, so a press at 150 misses it.
    h.drag({150, 300}, {50, 300}, 0.2);  // left of the view
    h.advance(1);
    EXPECT_EQ(x(), 0);
    // This drag ends at x = 100, outside the view, and still counts in full because it began
    // inside.
    slowDrag({300, 300}, {-200, 0});
    EXPECT_FLOAT_EQ(x(), -200);
}

TEST_F(MapView, SecondFingerIsIgnored) {
    h.press({1000, 600}, 0);
    h.press({500, 600}, 1);
    h.frames(1);
    // A move of 200 by the second finger leaves the offset alone, while the first finger goes on
    // dragging.
    h.move({300, 600}, 1);
    EXPECT_EQ(x(), 0);
    h.move({900, 600}, 0);
    EXPECT_EQ(x(), -100);
    h.cancel({900, 600}, 0);
    h.cancel({300, 600}, 1);
}

TEST_F(MapView, TouchWhoseEndWasLostDoesNotBlockScrolling) {
    h.press({1000, 600});
    h.frames(1);
    h.move({900, 600});
    h.press({1000, 600});  // same finger id again: the first touch's end never came
    h.frames(1);
    h.move({700, 600});
    // The second press starts from the -100 already reached and adds 700 - 1000 = -300. If the
    // lost touch were still tracked, the view would ignore the new one.
    EXPECT_FLOAT_EQ(x(), -400);
    h.cancel({700, 600});
}

TEST_F(MapView, FingerCatchesAGlide) {
    view->setContentOffset({-960, 0});
    h.drag({1200, 600}, {1000, 600}, 0.1);
    h.frames(5);
    ASSERT_TRUE(view->isDecelerating());
    h.press({1000, 600});
    // Touching the content stops the glide before any move, and it stays put while the finger
    // holds.
    EXPECT_FALSE(view->isDecelerating());
    float caught = x();
    h.advance(0.5);
    EXPECT_EQ(x(), caught);
    h.cancel({1000, 600});
}

TEST_F(MapView, ZoomKeepsTheCentreAndTheEnds) {
    view->setContentOffset({-960, 0});
    view->setZoomScale(1.0f);  // unchanged: no report
    EXPECT_EQ(rec.zooms, 0);
    view->setZoomScale(0.75f);
    // Content 2880 x 960 now; the centre point stays where it was.
    EXPECT_EQ(view->getZoomScale(), 0.75f);
    EXPECT_EQ(view->minContainerOffset(), Vec2(-960, 0));
    // At offset -960 the view's centre, 960, shows content point 1920. Scaled by 0.75 that point
    // is at 1440, so the offset becomes 960 - 1440 = -480.
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -480);
    view->setZoomScale(10);
    // Zoom is limited as well: 10 is brought down to 2.
    EXPECT_EQ(view->getZoomScale(), 2.0f);
}

}  // namespace
