// Changes made while the director walks the tree or dispatches an event take effect at the
// end of that walk, the same way wherever the nodes involved sit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/sprite.h"
#include "engine/core/walk.h"
#include "engine/harness/harness.h"

using namespace px;

namespace {

// Where the node that receives the new action sits relative to the node whose callback runs.
enum class Place { Same, EarlierSibling, LaterSibling, Parent, Child, Other };

struct PlaceCase {
    const char* name;
    Place place;
};

// A scene with the caller in the middle of its siblings, a parent and a child.
struct Tree {
    RefPtr<Scene> scene = Scene::create();
    RefPtr<Layer> parent = Layer::create();
    RefPtr<Node> earlier = Node::create();
    RefPtr<Node> caller = Node::create();
    RefPtr<Node> later = Node::create();
    RefPtr<Node> child = Node::create();
    RefPtr<Node> other = Node::create();  // in another branch, drawn on top of everything
    Tree() {
        scene->addChild(parent, 0);
        scene->addChild(other, 5);
        parent->addChild(earlier, 0);
        parent->addChild(caller, 1);
        parent->addChild(later, 2);
        caller->addChild(child);
    }
    Node* at(Place p) {
        switch (p) {
            case Place::Same:
                return caller;
            case Place::EarlierSibling:
                return earlier;
            case Place::LaterSibling:
                return later;
            case Place::Parent:
                return parent;
            case Place::Child:
                return child;
            case Place::Other:
                return other;
        }
        return nullptr;
    }
};

// Frames until `n` has moved by 100 in x, stepping from the current frame.
int framesUntilMoved(Harness& h, Node* n) {
    for (int f = 1; f <= 60; ++f) {
        h.frames(1);
        if (n->getPositionX() >= 100 - 1e-3f) return f;
    }
    return -1;
}

class ActionStartedByACallback : public ::testing::TestWithParam<PlaceCase> {};

// A move of 0.1 s (6 frames) that a callback starts joins its node when the callback's walk
// ends: started by an action it first steps in the next frame; started by a schedule, in the
// same frame's action walk, which comes after; started by a touch, in the next frame. The
// node's place in the tree changes nothing.
TEST_P(ActionStartedByACallback, CountsFromTheNextFrameWherever) {
    const Place place = GetParam().place;
    struct Starter {
        const char* name;
        std::function<void(Harness&, Tree&, std::function<void()>)> arm;  // calls go() at once
        float afterFirstFrame;  // where the move stands when arm returns
        int framesLeft;         // frames from then until it ends
    };
    const Starter starters[] = {
        {"action closure",
         [](Harness& h, Tree& t, std::function<void()> go) {
             t.caller->runAction(CallFunc::create(go));
             h.frames(1);
         },
         0, 6},
        {"schedule",
         [](Harness& h, Tree& t, std::function<void()> go) {
             t.caller->scheduleOnce([go](float) { go(); }, 0, "go");
             h.frames(1);
         },
         100.0f / 6, 5},
        {"touch handler",
         [](Harness& h, Tree& t, std::function<void()> go) {
             auto l = std::make_shared<TouchListener>();
             l->onBegan = [go](Touch&) {
                 go();
                 return true;
             };
             t.caller->setContentSize({1920, 1280});
             t.caller->addTouchListener(l);
             h.press({10, 10});
         },
         0, 6},
    };
    for (const Starter& s : starters) {
        SCOPED_TRACE(s.name);
        Harness h;
        Tree t;
        h.director().runWithScene(t.scene);
        h.frames(1);
        Node* target = t.at(place);
        s.arm(h, t, [target] { target->runAction(MoveBy::create(0.1f, {100, 0})); });
        ASSERT_EQ(target->getNumberOfRunningActions(), 1u);
        EXPECT_NEAR(target->getPositionX(), s.afterFirstFrame, 1e-3);
        EXPECT_EQ(framesUntilMoved(h, target), s.framesLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ActionStartedByACallback,
                         ::testing::Values(PlaceCase{"Same", Place::Same},
                                           PlaceCase{"EarlierSibling", Place::EarlierSibling},
                                           PlaceCase{"LaterSibling", Place::LaterSibling},
                                           PlaceCase{"Parent", Place::Parent},
                                           PlaceCase{"Child", Place::Child},
                                           PlaceCase{"Other", Place::Other}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Walk, AnActionStoppedByAnEarlierNodeNeverStepsOrCallsBack) {
    Harness h;
    Tree t;
    h.director().runWithScene(t.scene);
    int calls = 0;
    auto late = t.later->runAction(
        Sequence::create(DelayTime::create(0.05f), CallFunc::create([&calls] { ++calls; })));
    // Stopped in the frame it would have called back, by a node walked before it.
    t.earlier->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                              t.later->stopAction(late);
                                              t.later->stopAllActions();
                                          })));
    h.advance(0.2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(t.later->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(t.earlier->getNumberOfRunningActions(), 0u);
}

TEST(Walk, ScheduleMadeByACallbackStartsTheSameWayWhereverItsNodeIs) {
    for (Place place : {Place::EarlierSibling, Place::Same, Place::LaterSibling}) {
        SCOPED_TRACE(int(place));
        Harness h;
        Tree t;
        h.director().runWithScene(t.scene);
        h.frames(1);
        Node* target = t.at(place);
        std::vector<uint64_t> fired;
        t.caller->scheduleOnce(
            [&](float) {
                target->scheduleOnce([&](float) { fired.push_back(h.director().getFrameCount()); },
                                     0, "late");
            },
            0, "first");
        const uint64_t callerFrame = h.director().getFrameCount() + 1;
        h.frames(3);
        EXPECT_EQ(fired, std::vector<uint64_t>{callerFrame + 1});
    }
}

TEST(Walk, ANodeAddedByAScheduleIsInThatFramesActionWalk) {
    // A schedule's callback that builds a node with a move: the move steps in the same frame's
    // action walk, as one started on a node already in the tree does.
    Harness h;
    Tree t;
    h.director().runWithScene(t.scene);
    h.frames(1);
    RefPtr<Node> made;
    t.later->scheduleOnce(
        [&](float) {
            made = Node::create();
            made->runAction(MoveBy::create(0.1f, {100, 0}));
            t.earlier->addChild(made);
            t.earlier->runAction(MoveBy::create(0.1f, {100, 0}));
        },
        0, "build");
    h.frames(1);
    ASSERT_TRUE(made);
    EXPECT_GT(made->getPositionX(), 0);
    EXPECT_FLOAT_EQ(made->getPositionX(), t.earlier->getPositionX());
}

TEST(Walk, ChangesOutsideAnyWalkApplyAtOnce) {
    auto n = Node::create();
    n->onEnter();
    ASSERT_FALSE(WalkScope::active());
    auto move = n->runAction(MoveBy::create(1, {60, 0}));
    n->updateActions(0.5f);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
    n->stopAction(move);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    n->schedule([](float) {}, "k");
    EXPECT_TRUE(n->isScheduled("k"));
    n->unschedule("k");
    EXPECT_FALSE(n->isScheduled("k"));
}

}  // namespace
