// RefPtr: a held pointer converts to a raw one, a temporary does not; owners take temporaries.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "engine/actions/actions.h"
#include "engine/core/ref.h"
#include "engine/core/sprite.h"
#include "engine/core/weak_ref.h"

using namespace px;

namespace {

// Whether a value of type P can be handed to a function taking T*.
template <typename P, typename T>
concept PassesAsRaw = requires(P&& p, void (*take)(T*)) {
    take(std::forward<P>(p));
};

// Whether a node accepts P as a child, and an action of type A to run.
template <typename P>
concept AddsAsChild = requires(Node& parent, P&& p) {
    parent.addChild(std::forward<P>(p));
};
template <typename A>
concept RunsAsAction = requires(Node& node, A&& a) {
    node.runAction(std::forward<A>(a));
};

// A held pointer converts, to its own type and to a base.
static_assert(PassesAsRaw<RefPtr<Sprite>&, Sprite>);
static_assert(PassesAsRaw<const RefPtr<Sprite>&, Node>);
static_assert(std::is_convertible_v<RefPtr<Sprite>&, Node*>);
// A temporary, const or not, does not: the object could die with the statement.
static_assert(!PassesAsRaw<RefPtr<Sprite>, Sprite>);
static_assert(!PassesAsRaw<RefPtr<Sprite>&&, Node>);
static_assert(!PassesAsRaw<const RefPtr<Sprite>&&, Sprite>);
static_assert(!std::is_convertible_v<RefPtr<Sprite>, Node*>);
static_assert(!std::is_convertible_v<decltype(Sprite::create()), Node*>);
// Owners that keep what they are given take temporaries and held pointers alike.
static_assert(AddsAsChild<RefPtr<Sprite>>);
static_assert(AddsAsChild<RefPtr<Sprite>&>);
static_assert(AddsAsChild<Sprite*>);
static_assert(RunsAsAction<RefPtr<MoveBy>>);
static_assert(RunsAsAction<RefPtr<Sequence>&>);
// Only an upcast converts between RefPtr types.
static_assert(std::is_convertible_v<RefPtr<Sprite>, RefPtr<Node>>);
static_assert(!std::is_convertible_v<RefPtr<Node>, RefPtr<Sprite>>);
static_assert(!std::is_convertible_v<RefPtr<Sprite>, RefPtr<Action>>);

TEST(RefPtr, TemporariesGivenToOwnersAreKeptByThem) {
    auto parent = Node::create();
    WeakRef<Node> child;
    {
        auto made = Sprite::create();
        child = made.get();
    }
    EXPECT_FALSE(child.get()) << "a sprite nobody keeps dies with its statement";

    parent->addChild(Sprite::create(), 3, 7);
    Node* kept = parent->getChildByTag(7);
    ASSERT_NE(kept, nullptr);
    child = kept;
    EXPECT_EQ(kept->referenceCount(), 1) << "the parent alone holds the child";
    EXPECT_EQ(kept->getLocalZOrder(), 3);

    // A repeat of a temporary move keeps the move: stepping it moves the node.
    Action* run = kept->runAction(Repeat::create(MoveBy::create(1, {10, 0}), 2));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->referenceCount(), 1) << "the node alone holds the action";
    run->step(1.5);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 15);

    parent->removeAllChildren();
    EXPECT_FALSE(child.get()) << "the child dies with its last holder";
}

}  // namespace
