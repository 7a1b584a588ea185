/*
 * Runs actions on nodes in a live scene and checks when their closures fire, what they leave on
 * the node and who may run them. A test builds a stage, starts an action through the node's
 * runAction, then steps game time by frames or seconds before reading the node back, so nothing
 * depends on the real clock. Table-driven suites cover timing, cloning and composites that share a
 * part, and plain tests cover single behaviours. The later tests also read the harness log, which
 * they clear just before the step whose message they look for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/sprite.h"
#include "engine/harness/harness.h"

using namespace px;

namespace {

// A running scene with one plain node to act on.
struct Stage {
    // Declared first so that it is built before the scene and node and destroyed after them.
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Node> node = Node::create();
    Stage() {
        scene->addChild(node);
        h.director().runWithScene(scene);
        // One frame passes with the scene in place before a test starts its first action.
        h.frames(1);
    }
    // Game time (since the action started) at which fn recorded its first call.
    double timeOfCall(Action* a, const std::function<bool()>& fired, double limit = 10) {
        // Read before runAction, so the result counts from the moment the action is handed over.
        // The caller must hold its own reference to the action, since only a raw pointer comes in
        // here.
        double start = h.time();
        node->runAction(a);
        while (h.time() - start < limit) {
            h.frames(1);
            // Checked after a whole frame, so the result is a multiple of the frame time and a
            // closure that fires at once still reports one frame, not 0.
            if (fired()) return h.time() - start;
        }
        // The limit passed without a call. -1 lies below the lower bound of each case in the
        // table, so a closure that never runs fails the first expectation.
        return -1;
    }
};

struct TimingCase {
    const char* name;
    // Takes the closure as an argument so that each case can put it at the end of its own action
    // tree.
    std::function<RefPtr<Action>(std::function<void()>)> build;
    double expected;  // seconds until the closure runs
};

class ActionTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ActionTiming, ClosureRunsWithinOneFrameOfItsTime) {
    Stage s;
    bool called = false;
    auto action = GetParam().build([&] { called = true; });
    double t = s.timeOfCall(action, [&] { return called; });
    // At sixty frames a second a frame lasts about 0.0167 s, more than the 0.01 allowed on either
    // side. For 0.7 the closure must run on frame 42: frame 41 gives 0.683 and frame 43 gives
    // 0.717, and both fail.
    EXPECT_GE(t, GetParam().expected - 0.01) << GetParam().name;
    EXPECT_LE(t, GetParam().expected + 0.01) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionTiming,
    ::testing::Values(
        TimingCase{
            "delay 0.7",
            [](auto f) { return Sequence::create(DelayTime::create(0.7f), CallFunc::create(f)); },
            0.7},
        TimingCase{"nested sequences",
                   [](auto f) {
                       // The inner pair takes 0.25 + 0.25 and the second sequence another 0.5, so
                       // time must pass through both levels without losing a frame at the joins.
                       auto inner =
                           Sequence::create(DelayTime::create(0.25f), DelayTime::create(0.25f));
                       return Sequence::create(
                           inner, Sequence::create(DelayTime::create(0.5f), CallFunc::create(f)));
                   },
                   1.0},
        TimingCase{"repeat 3 of 0.2",
                   [](auto f) {
                       return Sequence::create(Repeat::create(DelayTime::create(0.2f), 3),
                                               CallFunc::create(f));
                   },
                   0.6},
        TimingCase{"spawn waits for its longest",
                   [](auto f) {
                       return Sequence::create(
                           Spawn::create(DelayTime::create(0.3f), MoveBy::create(1.2f, {10, 0})),
                           CallFunc::create(f));
                   },
                   1.2},
        TimingCase{"elastic ease keeps its duration",
                   [](auto f) {
                       // The ease bends the progress of the move, not its length, so the next step
                       // still starts at 0.5.
                       return Sequence::create(
                           EaseElasticOut::create(MoveTo::create(0.5f, {100, 0}), 0.3f),
                           CallFunc::create(f));
                   },
                   0.5},
        TimingCase{"NaN duration acts at once",
                   [](auto f) {
                       // Comparisons with NaN are false, so an unchecked "elapsed >= duration"
                       // test would never end the move. The expected time is one frame because
                       // timeOfCall steps a frame before it looks.
                       return Sequence::create(MoveTo::create(std::nanf(""), {50, 0}),
                                               CallFunc::create(f));
                   },
                   1.0 / 60},
        TimingCase{"repeat 0 is skipped",
                   [](auto f) {
                       // Zero rounds must add no time: running the delay even once would give 0.5
                       // instead of 0.2.
                       return Sequence::create(Repeat::create(DelayTime::create(0.3f), 0),
                                               DelayTime::create(0.2f), CallFunc::create(f));
                   },
                   0.2},
        TimingCase{"zero-length steps take no time",
                   [](auto f) {
                       // Three rounds of steps with no length must all finish inside one frame. If
                       // each round cost a frame, the closure would come 0.05 s late, well outside
                       // the tolerance.
                       auto nothing =
                           Sequence::create(DelayTime::create(0), CallFunc::create([] {}),
                                            Spawn::create(DelayTime::create(0)));
                       return Sequence::create(Repeat::create(nothing, 3), DelayTime::create(0.1f),
                                               CallFunc::create(f));
                   },
                   0.1},
        TimingCase{
            "one second of sixty frames",
            [](auto f) { return Sequence::create(DelayTime::create(1.0f), CallFunc::create(f)); },
            1.0}),
    [](const auto& info) {
        std::string n = info.param.name;
        // Googletest accepts only letters, digits and underscores in a parameter name, so "delay
        // 0.7" becomes "delay_0_7". Names must stay distinct after this replacement. The cast is
        // needed because isalnum is undefined for negative char values.
        for (auto& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(Actions, RepeatForeverKeepsCountingWholeCycles) {
    Stage s;
    int calls = 0;
    s.node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }))));
    // The fourth call is due exactly at 2.0 s, so time lost at the turn of each cycle would push
    // it out and leave the count at 3.
    s.h.advance(2.0);
    EXPECT_EQ(calls, 4);
}

// Actions running side by side must each add their own change. If one wrote its start value plus
// progress, it would wipe out what the others had done to the same property.
TEST(Actions, RelativeActionsOnOneNodeAddUp) {
    Stage s;
    s.node->setPosition(10, 20);
    s.node->runAction(MoveBy::create(1.0f, {100, 0}));
    s.node->runAction(MoveBy::create(0.5f, {0, 50}));
    s.node->runAction(RotateBy::create(1.0f, 30));
    s.node->runAction(RotateBy::create(1.0f, -10));
    s.h.advance(0.5);
    // Half of the 100 move on top of the start at 10. The shorter move has already ended, so y is
    // 20 + 50 = 70.
    EXPECT_NEAR(s.node->getPositionX(), 60, 0.5);
    EXPECT_NEAR(s.node->getPositionY(), 70, 0.01);
    s.h.advance(0.6);
    EXPECT_NEAR(s.node->getPositionX(), 110, 0.01);
    EXPECT_NEAR(s.node->getPositionY(), 70, 0.01);
    // The two turns overlap for their whole length and sum to 30 - 10.
    EXPECT_NEAR(s.node->getRotation(), 20, 0.01);
}

TEST(Actions, AbsoluteActionsReachTheirTargets) {
    Stage s;
    s.node->setPosition(0, 0);
    s.node->setRotation(-80);
    s.node->runAction(MoveTo::create(0.5f, {200, 100}));
    s.node->runAction(ScaleTo::create(0.5f, 2.0f, 0.5f));
    s.node->runAction(RotateTo::create(0.5f, 20));
    s.h.advance(0.25);
    EXPECT_NEAR(s.node->getPositionX(), 100, 2);
    // Halfway from -80 to 20 is -30, so the turn goes straight through zero.
    EXPECT_NEAR(s.node->getRotation(), -30, 2);
    s.h.advance(0.3);
    // Compared exactly: the end must be the target itself, not a sum of frame steps that lands
    // close to it.
    EXPECT_EQ(s.node->getPosition(), Vec2(200, 100));
    EXPECT_FLOAT_EQ(s.node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(s.node->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(s.node->getRotation(), 20);
}

TEST(Actions, BezierPathsEndAtTheirEndPoint) {
    Stage s;
    s.node->setPosition(100, 100);
    s.node->runAction(BezierBy::create(1.0f, {{50, 200}, {150, 200}, {200, 0}}));
    s.h.advance(0.5);
    // Halfway along a symmetric curve: x is half the end, y is 3/4 of the control height.
    EXPECT_NEAR(s.node->getPositionX(), 200, 3);
    // The cubic weights at the midpoint are 1/8, 3/8, 3/8 and 1/8. The two control points at
    // height 200 give 3/8 * 400 = 150 above the start at 100. The points of BezierBy are offsets
    // from that start, so the path ends at (300, 100).
    EXPECT_NEAR(s.node->getPositionY(), 250, 3);
    s.h.advance(0.6);
    EXPECT_NEAR(s.node->getPositionX(), 300, 0.01);
    EXPECT_NEAR(s.node->getPositionY(), 100, 0.01);

    // BezierTo takes its points as positions, so the node ends at (36, 513) although it starts
    // from (300, 100).
    s.node->runAction(BezierTo::create(0.5f, {{0, 0}, {0, 0}, {36, 513}}));
    s.h.advance(0.6);
    EXPECT_NEAR(s.node->getPositionX(), 36, 0.01);
    EXPECT_NEAR(s.node->getPositionY(), 513, 0.01);
}

TEST(Actions, FadesAndBlink) {
    Stage s;
    s.node->setOpacity(255);
    s.node->runAction(FadeOut::create(1.0f));
    s.h.advance(0.5);
    // Half of 255 is 127.5; the margin covers rounding and a frame of fading, which is about 4 for
    // a full second's fade split over sixty frames, more than the 3 allowed.
    EXPECT_NEAR(s.node->getOpacity(), 128, 3);
    s.h.advance(0.6);
    EXPECT_EQ(s.node->getOpacity(), 0);
    s.node->runAction(FadeIn::create(0.1f));
    s.h.advance(0.12);
    EXPECT_EQ(s.node->getOpacity(), 255);

    // Visibility is noted frame by frame because the blink leaves no trace at its end. Thirty
    // frames are 0.5 s, so the loop runs past the 0.4 s blink and the last check sees the restored
    // state.
    std::vector<bool> seen;
    s.node->runAction(Blink::create(0.4f, 1));
    for (int i = 0; i < 30; ++i) {
        s.h.frames(1);
        seen.push_back(s.node->isVisible());
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), false), seen.end()) << "never hidden";
    EXPECT_TRUE(s.node->isVisible()) << "visibility restored after the blink";
}

TEST(Actions, ElasticEaseOvershootsAndSettles) {
    // Both ends must be exact, otherwise an eased action would jump at its start or stop short of
    // its target.
    EXPECT_FLOAT_EQ(EaseElasticOut::ease(0, 0.3f), 0);
    EXPECT_FLOAT_EQ(EaseElasticOut::ease(1, 0.3f), 1);
    float peak = 0;
    // Samples the inside of the curve, from 0.01 to 0.99, since the overshoot shows only between
    // the two ends.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, EaseElasticOut::ease(i / 100.0f, 0.3f));
    EXPECT_GT(peak, 1.0f);
    EXPECT_NEAR(EaseElasticOut::ease(0.9f, 0.3f), 1.0f, 0.01f);
}

TEST(Actions, ActionStopsWhenItsNodeLeavesAndNeverCallsBack) {
    Stage s;
    bool called = false;
    // The test keeps its own reference so that the child outlives its removal and can still be
    // asked for its running actions.
    RefPtr<Node> child = Node::create();
    s.node->addChild(child);
    child->runAction(
        Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { called = true; })));
    s.h.advance(0.1);
    child->removeFromParent();
    // Goes far beyond the 0.2 s at which the closure was due, so a call that was merely delayed
    // would show up too.
    s.h.advance(0.5);
    EXPECT_FALSE(called);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

TEST(Actions, ClosureMayRemoveItsOwnNode) {
    Stage s;
    int after = 0;
    RefPtr<Node> child = Node::create();
    s.node->addChild(child);
    Node* raw = child.get();
    child.reset();  // the tree is the only owner now
    // The closure holds a raw pointer on purpose: a RefPtr would keep the node alive and hide the
    // case where a node goes away in the middle of its own action. The second closure is due in
    // the same frame, and must not run once the first has removed the node.
    raw->runAction(Sequence::create(CallFunc::create([raw] { raw->removeFromParent(); }),
                                    CallFunc::create([&] { ++after; })));
    s.h.frames(3);
    EXPECT_EQ(s.node->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0);
}

TEST(Actions, AFinishedOrStoppedActionRunsAgain) {
    // Games keep a ready-made action (a bounce, a wobble) and run it on every tap.
    Stage s;
    auto bounce = MoveBy::create(0.1f, {10, 0});
    s.node->runAction(bounce);
    s.h.advance(0.2);
    EXPECT_NEAR(s.node->getPositionX(), 10, 0.01);
    s.node->runAction(bounce);
    // Running the finished action again must list it once, with no entry left from its first run.
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
    s.h.advance(0.2);
    EXPECT_NEAR(s.node->getPositionX(), 20, 0.01);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);

    auto wobble = RotateBy::create(1.0f, 90);
    s.node->runAction(wobble);
    s.h.advance(0.5);
    s.node->stopAction(wobble);
    s.node->runAction(wobble);
    s.h.advance(1.1);
    // The stopped run leaves 45 degrees and the new one adds its full 90. Had it resumed from
    // where it stopped, the node would end at 90.
    EXPECT_NEAR(s.node->getRotation(), 135, 0.5);
}

TEST(Actions, RunningAnActionAgainMidWayStopsItFirst) {
    // Tapped again while still blinking: the node must end visible, not in the hidden phase
    // it was caught in.
    Stage s;
    auto blink = Blink::create(0.4f, 1);
    s.node->runAction(blink);
    s.h.advance(0.1);
    // Makes sure the blink is caught in its hidden phase; without that the rest would prove
    // nothing.
    ASSERT_FALSE(s.node->isVisible());
    // The first run must be stopped, and visibility restored, before the second starts. Otherwise
    // the second would take "hidden" as the state to return to.
    s.node->runAction(blink);
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 1u);
    s.h.advance(0.5);
    EXPECT_TRUE(s.node->isVisible());
    EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u);
}

TEST(Actions, ClosureMayRunItsOwnActionAgain) {
    // The last step of a hop starts the same hop again, three times in all, either after
    // stopping everything or straight away.
    for (bool stopFirst : {true, false}) {
        Stage s;
        int hops = 0;
        RefPtr<Action> hop;
        // The closure captures hop by reference because the variable is filled only after the
        // closure is made. This also keeps the sequence from owning itself through its own
        // closure.
        hop = Sequence::create(MoveBy::create(0.1f, {10, 0}), CallFunc::create([&] {
                                   if (++hops == 3) return;
                                   // The sequence is still inside its last step here, so it is
                                   // either taken off the node and put back, or run again while
                                   // not yet finished. In both cases the end of the old step must
                                   // not cancel the new run.
                                   if (stopFirst) s.node->stopAllActions();
                                   s.node->runAction(hop);
                               }));
        s.node->runAction(hop);
        s.h.advance(1.0);
        EXPECT_EQ(hops, 3) << stopFirst;
        // Three hops of 10; a lost restart would leave 10 or 20.
        EXPECT_NEAR(s.node->getPositionX(), 30, 0.01) << stopFirst;
        EXPECT_EQ(s.node->getNumberOfRunningActions(), 0u) << stopFirst;
    }
}

TEST(Actions, FrameAnimationRestoresOrKeepsTheLastFrame) {
    Stage s;
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(
            SpriteFrame::wholeTexture(Texture::solid(2, 2, {uint8_t(i * 60), 0, 0, 255})));
    auto original = Texture::solid(3, 3, {0, 0, 255, 255});
    for (bool restore : {false, true}) {
        auto sprite = Sprite::createWithTexture(original);
        s.node->addChild(sprite);
        // Four frames of 0.1 s: at 0.15 the one at index 1 shows, and at 0.45 the animation is
        // over. Textures are compared by identity, so their colours play no part in the result.
        auto anim = Animation::create(frames, 0.1f);
        anim->setRestoreOriginalFrame(restore);
        sprite->runAction(Animate::create(anim));
        s.h.advance(0.15);
        EXPECT_EQ(sprite->getTexture(), frames[1]->texture());
        s.h.advance(0.3);
        if (restore)
            EXPECT_EQ(sprite->getTexture(), original.get());
        else
            EXPECT_EQ(sprite->getTexture(), frames[3]->texture());
    }
}

}  // namespace

namespace {

// What an action leaves on a node, for comparing two nodes.
std::vector<float> stateOf(const Node* n) {
    // Opacity and visibility become floats so that one vector comparison covers everything. The
    // small whole numbers convert exactly.
    return {n->getPositionX(), n->getPositionY(),      n->getScaleX(),       n->getScaleY(),
            n->getRotation(),  float(n->getOpacity()), float(n->isVisible())};
}

struct CloneCase {
    const char* name;
    // Builds a new action on each call, so the original and the fresh one share no parts.
    std::function<RefPtr<Action>()> build;
};

class ActionClone : public ::testing::TestWithParam<CloneCase> {};

// A clone taken while the original is part-way through acts like a freshly built action:
// it copies the settings, not the progress, and leaves the original running.
TEST_P(ActionClone, CopyActsLikeAFreshActionWhateverTheOriginalsProgress) {
    Stage s;
    auto viaClone = Node::create();
    auto viaFresh = Node::create();
    s.scene->addChild(viaClone);
    s.scene->addChild(viaFresh);
    RefPtr<Action> original = GetParam().build();
    original->setTag(42);
    s.node->setPosition(500, 400);  // the original's start must not leak into the copy
    s.node->runAction(original);
    // Ten frames are about 0.17 s, less than the length of any case, so the original is still
    // under way when it is cloned.
    s.h.frames(10);
    RefPtr<Action> copy = original->clone();
    ASSERT_TRUE(copy);
    ASSERT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->getTag(), 42);
    EXPECT_EQ(copy->getTarget(), nullptr) << "a clone is not started";
    EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration());
    EXPECT_EQ(original->getTarget(), s.node.get()) << "the original still runs";
    viaClone->runAction(copy);
    // Both nodes start from the same state in the same frame and go through the same arithmetic,
    // which is why the floats can be compared exactly below.
    viaFresh->runAction(GetParam().build());
    RefPtr<Node> idle = Node::create();
    const std::vector<float> untouched = stateOf(idle);
    // Guards against a pass in which neither node does anything. It is gathered over the frames
    // because some cases, such as Blink, end in the state they began in.
    bool changed = false;
    // 90 frames are 1.5 s, enough for several rounds of RepeatForever and for a finished action to
    // show that it stays finished.
    for (int f = 0; f < 90; ++f) {
        s.h.frames(1);
        ASSERT_EQ(stateOf(viaClone), stateOf(viaFresh)) << "frame " << f;
        changed = changed || stateOf(viaClone) != untouched;
    }
    EXPECT_TRUE(changed) << "the case must change something";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, ActionClone,
    ::testing::Values(
        CloneCase{"MoveTo",
                  [] {
                      return RefPtr<Action>(MoveTo::create(0.5f, {100, 50}));
                  }},
        CloneCase{"MoveBy",
                  [] {
                      return RefPtr<Action>(MoveBy::create(0.5f, {100, 50}));
                  }},
        CloneCase{"ScaleTo", [] { return RefPtr<Action>(ScaleTo::create(0.5f, 2, 3)); }},
        CloneCase{"RotateTo", [] { return RefPtr<Action>(RotateTo::create(0.5f, 90)); }},
        CloneCase{"RotateBy", [] { return RefPtr<Action>(RotateBy::create(0.5f, -45)); }},
        CloneCase{
            "BezierBy",
            [] {
                return RefPtr<Action>(BezierBy::create(0.5f, {{0, 100}, {100, 100}, {100, 0}}));
            }},
        CloneCase{
            "BezierTo",
            [] {
                return RefPtr<Action>(BezierTo::create(0.5f, {{0, 100}, {100, 100}, {200, 10}}));
            }},
        CloneCase{"FadeTo", [] { return RefPtr<Action>(FadeTo::create(0.5f, 10)); }},
        CloneCase{"Blink", [] { return RefPtr<Action>(Blink::create(2.0f, 5)); }},
        CloneCase{
            "EaseElasticOut",
            [] { return RefPtr<Action>(EaseElasticOut::create(ScaleTo::create(0.5f, 2), 0.4f)); }},
        CloneCase{"Sequence",
                  [] {
                      // The clone is taken during the delay, which lasts 12 frames, so the
                      // original has not yet reached its move or its turn.
                      return RefPtr<Action>(Sequence::create(DelayTime::create(0.2f),
                                                             MoveBy::create(0.3f, {50, 0}),
                                                             RotateBy::create(0.2f, 30)));
                  }},
        CloneCase{"Spawn",
                  [] {
                      return RefPtr<Action>(
                          Spawn::create(MoveBy::create(0.3f, {50, 0}), FadeTo::create(0.6f, 0)));
                  }},
        CloneCase{"Repeat",
                  [] {
                      return RefPtr<Action>(Repeat::create(MoveBy::create(0.2f, {10, 0}), 3));
                  }},
        CloneCase{"RepeatForever",
                  [] {
                      return RefPtr<Action>(RepeatForever::create(
                          Sequence::create(MoveBy::create(0.2f, {10, 0}), DelayTime::create(0.1f))
                              .get()));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharedAction, RunOnASecondNodeIsRefusedAndAClonedOneMovesBoth) {
    Stage s;
    auto b = Node::create();
    s.scene->addChild(b);
    auto move = MoveBy::create(0.5f, {100, 0});
    // runAction hands back the action it accepted, and null when it refuses.
    ASSERT_EQ(s.node->runAction(move), move.get());
#ifdef NDEBUG
    s.h.clearLog();
    EXPECT_EQ(b->runAction(move), nullptr);
    EXPECT_TRUE(s.h.logContains("runAction refused")) << "one line names the refusal";
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
#else
    // Without NDEBUG the refusal aborts the program. The death test runs the call in a child
    // process, so the state here is untouched and the checks below hold for both kinds of build.
    EXPECT_DEATH(b->runAction(move), "another node");
#endif
    s.h.advance(0.6);
    EXPECT_FLOAT_EQ(s.node->getPositionX(), 100) << "the first node still gets its whole move";
    EXPECT_FLOAT_EQ(b->getPositionX(), 0);

    // A finished action has no target and may go to another node; a clone goes at once.
    EXPECT_EQ(b->runAction(move), move.get());
    auto c = Node::create();
    s.scene->addChild(c);
    // The move is running on b at this point, so this also shows that a clone is free of the
    // original's node.
    c->runAction(move->clone());
    s.h.advance(0.6);
    EXPECT_FLOAT_EQ(b->getPositionX(), 100);
    EXPECT_FLOAT_EQ(c->getPositionX(), 100);
}

TEST(SharedAction, APartOfAnotherNodesSequenceIsRefusedToo) {
    Stage s;
    auto b = Node::create();
    s.scene->addChild(b);
    auto part = MoveBy::create(0.5f, {100, 0});
    s.node->runAction(Sequence::create(part, DelayTime::create(1)));
    // A sequence gives its part a target once that part is started, so some frames must pass
    // before the part counts as running on the first node.
    s.h.frames(2);
    ASSERT_EQ(part->getTarget(), s.node.get());
#ifdef NDEBUG
    EXPECT_EQ(b->runAction(part), nullptr);
#endif
    s.h.advance(0.6);
    EXPECT_FLOAT_EQ(s.node->getPositionX(), 100);
    EXPECT_FLOAT_EQ(b->getPositionX(), 0);
}

}  // namespace

namespace {

// A composite built around a part that another composite already holds.
struct WrapCase {
    const char* name;
    // Called twice with the same part, which makes the second composite meet a part that is
    // already held.
    std::function<RefPtr<Action>(RefPtr<ActionInterval>)> wrap;
    float seconds;  // long enough for the wrapped move to finish
};
// Googletest finds this by argument lookup and prints the name; without it a failing case would be
// shown as raw bytes.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace

class PartOfTwoComposites : public ::testing::TestWithParam<WrapCase> {};

// One move put inside two composites run on two nodes moves both, whichever reaches it first:
// the second composite takes a clone and says so once.
TEST_P(PartOfTwoComposites, MovesBothNodesAndIsNamedOnce) {
    const WrapCase& c = GetParam();
    Stage s;
    auto b = Node::create();
    s.scene->addChild(b);
    auto part = MoveBy::create(0.5f, {100, 0});
    auto first = c.wrap(part);
    // Cleared between the two wraps, so the single expected line must come from the second one.
    // The first composite has to stay alive meanwhile, because the part is free again once its
    // holder is gone.
    s.h.clearLog();
    auto second = c.wrap(part);
    std::string lines;
    for (const auto& l : s.h.logLines()) lines += l + "\n";
    EXPECT_EQ(s.h.logLines().size(), 1u) << lines;
    EXPECT_TRUE(s.h.logContains("MoveBy already belongs to another action")) << lines;
    s.node->runAction(first.get());
    b->runAction(second.get());
    s.h.advance(c.seconds);
    // Exact to float precision, also for the elastic ease, whose curve ends at exactly 1.
    EXPECT_FLOAT_EQ(s.node->getPositionX(), 100);
    EXPECT_FLOAT_EQ(b->getPositionX(), 100) << "the second node's move went to the first";
    EXPECT_EQ(part->getTarget(), nullptr) << "the first composite's part finished";
}

INSTANTIATE_TEST_SUITE_P(
    Actions, PartOfTwoComposites,
    ::testing::Values(WrapCase{"Sequence",
                               [](RefPtr<ActionInterval> p) {
                                   return RefPtr<Action>(
                                       Sequence::create(p, DelayTime::create(0.1f)));
                               },
                               0.7f},
                      WrapCase{"Spawn",
                               [](RefPtr<ActionInterval> p) {
                                   return RefPtr<Action>(Spawn::create(p, DelayTime::create(0.1f)));
                               },
                               0.7f},
                      WrapCase{"Repeat",
                               [](RefPtr<ActionInterval> p) {
                                   return RefPtr<Action>(Repeat::create(p.get(), 1));
                               },
                               0.7f},
                      WrapCase{"EaseElasticOut",
                               [](RefPtr<ActionInterval> p) {
                                   return RefPtr<Action>(EaseElasticOut::create(p.get()));
                               },
                               0.7f},
                      // Several repeats each: the two nodes' moves stay apart through every round.
                      WrapCase{"SequenceInRepeat",
                               [](RefPtr<ActionInterval> p) {
                                   // The part is taken by the inner sequence, so the sharing must
                                   // be noticed one level below the action that is run. The whole
                                   // takes 0.05 + 0.5 = 0.55 s.
                                   return RefPtr<Action>(Repeat::create(
                                       Sequence::create(DelayTime::create(0.05f), p).get(), 1));
                               },
                               0.8f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharedAction, APartFreedByItsCompositeIsTakenAsItIs) {
    Stage s;
    auto part = MoveBy::create(0.2f, {10, 0});
    { auto gone = Sequence::create(part, DelayTime::create(0.1f)); }
    s.h.clearLog();
    // The composite in the block above is gone by now and must have given up its hold on the part.
    auto seq = Sequence::create(part, part);  // one after the other on one node: no clone needed
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(s.h.logLines().empty()) << s.h.logLines().front();
    s.node->runAction(seq.get());
    s.h.advance(0.5);
    EXPECT_FLOAT_EQ(s.node->getPositionX(), 20);
}

TEST(SharedAction, APartListedTwiceInASpawnMovesTwice) {
    Stage s;
    auto part = MoveBy::create(0.2f, {10, 0});
    s.h.clearLog();
    // The entries of a spawn run at the same time, and one action object can hold only one run's
    // progress, so the second entry needs a copy of its own.
    s.node->runAction(Spawn::create(part, part).get());
    EXPECT_TRUE(s.h.logContains("Spawn: its MoveBy is listed in it twice"));
    s.h.advance(0.3);
    EXPECT_FLOAT_EQ(s.node->getPositionX(), 20) << "each entry moves the node once";
}

TEST(SharedAction, APartRunningOnANodeIsClonedForTheComposite) {
    Stage s;
    auto b = Node::create();
    s.scene->addChild(b);
    auto move = MoveBy::create(0.3f, {100, 0});
    s.node->runAction(move.get());
    s.h.clearLog();
    // Here the part is held by a node rather than by a composite, which has its own log message.
    // The sequence gets a clone, so both nodes make the full move.
    b->runAction(Sequence::create(move, DelayTime::create(0.1f)).get());
    EXPECT_TRUE(s.h.logContains("MoveBy already runs on a node"));
    s.h.advance(0.5);
    EXPECT_FLOAT_EQ(s.node->getPositionX(), 100);
    EXPECT_FLOAT_EQ(b->getPositionX(), 100);
}
