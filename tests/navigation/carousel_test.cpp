// The world chooser's carousel: following the finger, the 200 step, snap-back, wrap-around
// and the refusals while the items settle.
#include "navigation/second_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {
namespace {

const std::string kChange = "res/second_scene/audio/scene/change.mp3";

class CarouselTest : public GameTest {
  protected:
    // The chooser after a return with icon 2 in the centre: icons 1, 2, 3 on slots 0, 1, 2.
    SecondScene* startChooser(int frameWidth = 1920) {
        Global::getInstance()->setChooseEnterType(ENTER_RETURN);
        px::HarnessOptions o;
        o.frameWidth = frameWidth;
        boot(o);
        start(SecondScene::createScene());
        chooser = layerAs<SecondScene>();
        return chooser;
    }
    px::Vec2 at(int tag) { return h->find({tag})->getPosition(); }
    std::vector<int> slots() { return chooser->slotIndex; }
    // Press at x, move in `steps` equal moves to x + dx; the finger stays down.
    void dragBy(float x, float dx, int steps = 4) {
        h->press({x, 730});
        for (int i = 1; i <= steps; ++i) {
            h->frames(1);
            h->move({x + dx * float(i) / float(steps), 730});
        }
    }
    bool shadowsVisible() { return h->find({11})->isVisible() && h->find({13})->isVisible(); }

    SecondScene* chooser = nullptr;
};

struct DragCase {
    float dx;
    std::vector<int> slotsAfter;
    int wrapped;  // tag that jumped round, 0 for none
    px::Vec2 wrapPoint;
    float followScale[3];  // icons 1, 2, 3 while following the finger
};

class CarouselDragTest : public CarouselTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(CarouselDragTest, ShortDragSnapsBackAndStepDistanceStepsOnceWithWrap) {
    const DragCase c = GetParam();
    startChooser();
    const std::vector<int> before = slots();
    dragBy(900, c.dx);
    const bool stepped = c.wrapped != 0;
    if (!stepped) {
        // Following the finger: shifted by the drag, shadows hidden, smaller off-centre and
        // 0.8 outside the drag band.
        EXPECT_FALSE(shadowsVisible());
        for (int tag = 1; tag <= 3; ++tag) {
            EXPECT_NEAR(at(tag).x, 960 * float(tag - 1) + c.dx, 0.01) << tag;
            EXPECT_NEAR(h->find({tag})->getScale(), c.followScale[tag - 1], 1e-4) << tag;
        }
        EXPECT_EQ(slots(), before);
    } else {
        EXPECT_EQ(slots(), c.slotsAfter);
        EXPECT_EQ(at(c.wrapped), c.wrapPoint);
        EXPECT_FALSE(chooser->acceptsTouches);
        // Dragging further in the same touch does not step again.
        h->frames(1);
        h->move({900 + 2.5f * c.dx, 730});
        EXPECT_EQ(slots(), c.slotsAfter);
    }
    h->release({900 + (stepped ? 2.5f : 1.0f) * c.dx, 730});
    h->advance(0.35);
    EXPECT_EQ(slots(), stepped ? c.slotsAfter : before);
    EXPECT_EQ(effectCount(kChange), stepped ? 1u : 0u);
    for (int tag = 1; tag <= 3; ++tag) {
        int slot = chooser->slotIndex[size_t(tag - 1)];
        EXPECT_EQ(at(tag), px::Vec2(960.0f * float(slot), 730)) << tag;
        EXPECT_FLOAT_EQ(h->find({tag})->getScale(), slot == 1 ? 1.0f : 0.8f) << tag;
    }
    EXPECT_TRUE(chooser->acceptsTouches);
    EXPECT_TRUE(shadowsVisible());
    EXPECT_TRUE(chooser->moveArmed);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, CarouselDragTest,
    ::testing::Values(DragCase{199, {0, 1, 2}, 0, {}, {0.841458f, 0.958542f, 0.8f}},
                      DragCase{-199, {0, 1, 2}, 0, {}, {0.8f, 0.958542f, 0.841458f}},
                      DragCase{200, {1, 2, 0}, 3, {-960, 700}, {}},
                      DragCase{-200, {2, 0, 1}, 1, {2880, 700}, {}}),
    [](const auto& info) {
        int dx = int(info.param.dx);
        return (dx < 0 ? "Left" : "Right") + std::to_string(std::abs(dx));
    });

TEST_F(CarouselTest, ThreeStepsOneWayBringEveryIconBack) {
    startChooser(2560);  // wrap points and slots scale with the width
    const float s = 2560.0f / 1920.0f;
    struct Way {
        float dx;
        int wraps[3];  // the icon that jumps round at each step
        float wrapX;   // where it jumps to, on the 1920-wide reference
    };
    // Leftwards the leftmost icon goes over to the right; rightwards the rightmost one to the
    // left.
    for (Way way : {Way{-220, {1, 2, 3}, 2880}, Way{220, {3, 2, 1}, -960}}) {
        SCOPED_TRACE(way.dx);
        for (int step = 0; step < 3; ++step) {
            dragBy(1000, way.dx);
            const int wrapped = way.wraps[step];
            EXPECT_NEAR(at(wrapped).x, way.wrapX * s, 0.01) << "icon " << wrapped << " wraps";
            EXPECT_FLOAT_EQ(at(wrapped).y, 700);
            h->release({1000 + way.dx, 730});
            h->advance(0.35);
            // It has come up to its end slot in the step time.
            EXPECT_EQ(at(wrapped).y, 730);
        }
        EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2}));
        for (int tag = 1; tag <= 3; ++tag)
            EXPECT_NEAR(at(tag).x, 960 * s * float(tag - 1), 0.01) << tag;
    }
    EXPECT_EQ(effectCount(kChange), 6u);
}

TEST_F(CarouselTest, TouchesAreRefusedWhileAStepOrSnapBackSettles) {
    startChooser();
    // A step (250) and a snap-back (100) each keep touches off for 0.3 s.
    for (float dx : {250.0f, 100.0f}) {
        SCOPED_TRACE(dx);
        dragBy(900, dx);
        h->release({900 + dx, 730});
        const double released = h->time();
        const std::vector<int> settled = slots();
        const size_t steps = effectCount(kChange);
        h->advance(0.27);
        EXPECT_FALSE(chooser->acceptsTouches);
        h->press({900, 730});  // refused: nothing moves, no second step
        h->move({1150, 730});
        h->release({1150, 730});
        EXPECT_EQ(slots(), settled);
        EXPECT_EQ(effectCount(kChange), steps);
        h->advance(0.32 - (h->time() - released));
        EXPECT_TRUE(chooser->acceptsTouches);
        EXPECT_TRUE(shadowsVisible());
    }
    EXPECT_EQ(effectCount(kChange), 1u);
}

TEST_F(CarouselTest, StepThatEndsWhereItBeganIsATapAndDisarmsTheNextDrag) {
    startChooser();
    // Step right, come back, lift within 10 of the start while still settling: a refused tap.
    dragBy(900, 200);
    h->move({905, 730});
    h->release({905, 730});
    EXPECT_FALSE(chooser->moveArmed);
    EXPECT_TRUE(effects() == std::vector<std::string>{kChange});
    h->advance(0.35);
    const std::vector<int> afterStep = slots();

    // The next touch cannot step: it only follows the finger, and its end re-arms.
    dragBy(900, 300);
    EXPECT_EQ(slots(), afterStep);
    float followed = at(2).x;
    EXPECT_NEAR(followed, 960.0f * float(afterStep[1]) + 150, 0.01);  // stops at 200
    h->release({1200, 730});
    EXPECT_TRUE(chooser->moveArmed);
    h->advance(0.35);
    EXPECT_EQ(effectCount(kChange), 1u);
}

// After the disarming tap above, however the next touch ends, the icons come to rest on their
// slots at their slot's scale with the shadows shown, and the touch after it steps again.
TEST_F(CarouselTest, TouchAfterADisarmingTapEndsWithTheIconsOnTheirSlots) {
    struct Case {
        float dx;     // where the follow-only touch is lifted, from its start
        bool rearms;  // a tap leaves moveArmed false
    };
    for (Case c : {Case{300, true}, Case{120, true}, Case{-60, true}, Case{6, false}}) {
        SCOPED_TRACE(c.dx);
        startChooser();
        dragBy(900, 200);
        h->move({905, 730});
        h->release({905, 730});
        h->advance(0.35);
        ASSERT_FALSE(chooser->moveArmed);
        const std::vector<int> afterStep = slots();

        dragBy(900, c.dx, 2);
        if (c.dx > 10) {
            EXPECT_FALSE(shadowsVisible());
        }
        h->release({900 + c.dx, 730});
        EXPECT_EQ(chooser->moveArmed, c.rearms);
        h->advance(0.35);
        EXPECT_EQ(slots(), afterStep);
        for (int tag = 1; tag <= 3; ++tag) {
            int slot = afterStep[size_t(tag - 1)];
            EXPECT_EQ(at(tag), px::Vec2(960.0f * float(slot), 730)) << tag;
            EXPECT_FLOAT_EQ(h->find({tag})->getScale(), slot == 1 ? 1.0f : 0.8f) << tag;
        }
        EXPECT_TRUE(shadowsVisible());
        EXPECT_TRUE(chooser->acceptsTouches);

        // Re-armed by a drag end: the next drag of 200 steps.
        if (c.rearms) {
            dragBy(900, -200);
            h->release({700, 730});
            EXPECT_EQ(effectCount(kChange), 2u);
        }
        expectSoundsAsPlayed();
        h.reset();
    }
}

TEST_F(CarouselTest, CancelledDragGoesBackToTheSlotsAndRearms) {
    startChooser();
    struct Case {
        float dx;
        bool steps;
    };
    for (Case c : {Case{150, false}, Case{250, true}}) {
        SCOPED_TRACE(c.dx);
        const std::vector<int> before = slots();
        dragBy(900, c.dx);
        h->cancel({900 + c.dx, 730});
        EXPECT_TRUE(chooser->moveArmed);
        h->advance(0.35);
        EXPECT_EQ(slots() != before, c.steps);
        for (int tag = 1; tag <= 3; ++tag)
            EXPECT_EQ(at(tag), px::Vec2(960.0f * float(slots()[size_t(tag - 1)]), 730));
        EXPECT_TRUE(chooser->acceptsTouches);
        EXPECT_TRUE(effects().empty() || effects().back() == kChange);
    }
}

// An owner with the jigsaw chooser's numbers: four items on five slots, one always empty.
class JigsawOwner : public px::Layer, public Carousel {
  public:
    explicit JigsawOwner(float s) : Carousel(this) {
        slotPositions = {
            {-860 * s, 640}, {50 * s, 640}, {960 * s, 640}, {1870 * s, 640}, {2730 * s, 640}};
        CarouselConfig& c = carouselConfig;
        c.itemCount = 4;
        c.wrapBelowIndex = 3;
        c.wrapBelowPoint = {2730, 640};  // k = 1 on a 3:2 frame
        c.wrapAboveIndex = 1;
        c.wrapAbovePoint = {-860, 640};
        c.stepSound = "res/game_jigsaw/audio/a6change.mp3";
        c.stepSoundFirst = true;
        c.stepReenable = c.snapReenable = 0.5f;
        c.sideScale = 0.65f;
        c.fullMin = c.restMin = 100;
        c.fullMax = c.restMax = 1870;
        c.dragMin = 100 * s;
        c.dragMax = 1820 * s;
        c.centreX = 960 * s;
        c.dragDivisor = 910;
        c.dragShrink = 0.35f;
        slotIndex = {1, 2, 3, 4};
        for (int t = 1; t <= 4; ++t) {
            auto item = px::Sprite::createSolid({300, 300}, {90, 90, 200});
            item->setPosition(slotPositions[size_t(t)]);
            addChild(item, 1, t);
        }
        adjustSpriteScale();
        acceptsTouches = true;
        auto l = std::make_shared<px::TouchListener>();
        l->onBegan = [this](px::Touch& t) { return carouselTouchBegan(t); };
        l->onMoved = [this](px::Touch& t) { carouselTouchMoved(t); };
        l->onEnded = [this](px::Touch& t) { carouselTouchEnded(t); };
        addTouchListener(l);
    }
    void carouselTap(px::Vec2) override { ++taps; }
    int taps = 0;
};

TEST_F(CarouselTest, JigsawNumbersKeepTheVisibleSlotsFilledAndWaitHalfASecond) {
    boot();
    auto scene = px::Scene::create();
    auto owner = px::make<JigsawOwner>(1.0f);
    scene->addChild(owner);
    start(scene);
    EXPECT_FLOAT_EQ(h->find({1})->getScale(), 0.65f);
    EXPECT_FLOAT_EQ(h->find({2})->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(h->find({3})->getScale(), 1.0f);  // the resting band includes its edge

    // Following the finger: 910 away from the centre takes 0.35 off.
    dragBy(900, -150, 2);
    EXPECT_NEAR(h->find({2})->getScale(), 1.0f - (150.0f / 910.0f) * 0.35f, 1e-4);
    h->release({750, 730});
    h->advance(0.55);

    for (const std::vector<int>& expected : {std::vector<int>{0, 1, 2, 3}, {3, 0, 1, 2}}) {
        dragBy(900, -200, 2);
        EXPECT_EQ(owner->slotIndex, expected);
        h->release({700, 730});
        h->advance(0.45);
        EXPECT_FALSE(owner->acceptsTouches);
        h->advance(0.1);
        EXPECT_TRUE(owner->acceptsTouches);
    }
    // Item 1 came round from the far right to the slot right of the centre.
    EXPECT_EQ(h->find({1})->getPosition(), px::Vec2(1870, 640));
    EXPECT_FLOAT_EQ(h->find({1})->getScale(), 0.65f);
    EXPECT_FLOAT_EQ(h->find({4})->getScale(), 1.0f);
    EXPECT_EQ(effectCount("res/game_jigsaw/audio/a6change.mp3"), 2u);
    EXPECT_EQ(owner->taps, 0);
}

}  // namespace
}  // namespace pebblox_test
