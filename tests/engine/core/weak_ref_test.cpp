/*
 * Checks that weak handles turn null when their node dies and never keep it alive. One
 * parameterized test destroys a node by several routes, from plain removal to an action that
 * removes its own node, and puts the same questions to the handles after each. The node reports
 * from its own destructor whether a handle still reached it, so a counted node's handles have to
 * expire before its destructor starts. The other tests cover locking, reassignment and a node on
 * the stack.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/node.h"
#include "engine/core/weak_ref.h"

using namespace px;

namespace {

// A node that reads a handle to itself while it is being destroyed.
struct Witness : Node {
    WeakRef<Node>* handle = nullptr;
    // Starts true so that a destructor run without a handle reports a failure instead of passing
    // unnoticed.
    bool sawItself = true;
    // This body runs before ~Node, so expiring the handles in the base destructor would be too
    // late. The result leaves through report because the members die with the node.
    ~Witness() override {
        if (handle) sawItself = handle->get() != nullptr;
        if (report) *report = sawItself;
    }
    bool* report = nullptr;
};

struct DeathCase {
    std::string name;
    // Builds a tree holding the node, then drops the node's last reference.
    std::function<void(RefPtr<Node>& root, Node* node)> kill;
};

class WeakRefDeath : public ::testing::TestWithParam<DeathCase> {};

TEST_P(WeakRefDeath, EveryCopyAnswersNullAndNoDestructorSeesTheNode) {
    auto root = Node::create();
    auto w = make<Witness>();
    bool sawItself = true;
    w->report = &sawItself;
    Node* raw = w.get();
    root->addChild(w);
    WeakRef<Node> handle(raw);
    w->handle = &handle;
    WeakRef<Node> copy = handle;
    WeakRef<Node> moved = WeakRef<Node>(handle);
    WeakRef<Witness> typed(w);
    // The tree now holds the only counted reference, so kill really destroys the node.
    w.reset();
    ASSERT_EQ(handle.get(), raw);
    ASSERT_EQ(typed.get(), raw);

    GetParam().kill(root, raw);

    EXPECT_FALSE(sawItself) << "the node's destructor still reached it through a handle";
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(moved.get(), nullptr);
    EXPECT_EQ(typed.get(), nullptr);
    EXPECT_TRUE(handle.expired());
    EXPECT_FALSE(copy);
    EXPECT_EQ(handle.lock(), nullptr);
    EXPECT_TRUE(handle == copy);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WeakRefDeath,
    ::testing::Values(DeathCase{"RemovedFromParent",
                                [](RefPtr<Node>&, Node* n) { n->removeFromParent(); }},
                      DeathCase{"ParentClearsChildren",
                                [](RefPtr<Node>& root, Node*) { root->removeAllChildren(); }},
                      DeathCase{"ParentDestroyed", [](RefPtr<Node>& root, Node*) { root.reset(); }},
                      DeathCase{"RemovedByOwnAction",
                                [](RefPtr<Node>& root, Node* n) {
                                    // The node's own closure removes it while the node's actions
                                    // run.
                                    root->onEnter();
                                    struct Remove : ActionInstant {
                                        void execute() override { getTarget()->removeFromParent(); }
                                        RefPtr<Action> clone() const override {
                                            return make<Remove>();
                                        }
                                    };
                                    n->runAction(make<Remove>());
                                    // A zero time step is enough for an instant action. The node
                                    // is removed from inside its own update and has to be gone
                                    // when this returns.
                                    n->updateActions(0);
                                }}),
    [](const auto& info) { return info.param.name; });

TEST(WeakRef, LiveNodeIsReachedAndLockKeepsItPastRemoval) {
    auto root = Node::create();
    auto child = Node::create();
    root->addChild(child);
    WeakRef<Node> handle(child);
    child.reset();
    // The parent and held now share the node; removal drops the parent's share, and held.reset()
    // the last one.
    RefPtr<Node> held = handle.lock();
    ASSERT_NE(held, nullptr);
    held->removeFromParent();
    EXPECT_EQ(handle.get(), held.get()) << "a locked node is still alive";
    held.reset();
    EXPECT_EQ(handle.get(), nullptr);
}

TEST(WeakRef, HandlesThatOutliveOrPrecedeTheirNode) {
    // The control block is shared by the node and its handles; whichever goes last frees it
    // (checked under the sanitizer build), and a reassigned handle follows its new node.
    WeakRef<Node> outlives;
    {
        auto a = Node::create();
        // Locals die in reverse order, so shortLived goes before its node, while outlives,
        // declared outside the block, remains after it.
        WeakRef<Node> shortLived(a);
        outlives = a;
        EXPECT_EQ(shortLived.get(), a.get());
    }
    EXPECT_EQ(outlives.get(), nullptr);
    auto b = Node::create();
    outlives = b.get();
    EXPECT_EQ(outlives.get(), b.get());
    outlives.reset();
    EXPECT_EQ(outlives.get(), nullptr);
    EXPECT_EQ(b->referenceCount(), 1) << "a weak handle must not own";
    WeakRef<Node> none(nullptr);
    EXPECT_FALSE(none);
}

TEST(WeakRef, NodeDestroyedWithoutCountingStillExpiresItsHandles) {
    WeakRef<Node> handle;
    {
        // No last reference is released here, so expiry has to happen on the plain destruction
        // path too.
        Node onStack;
        handle = &onStack;
        EXPECT_EQ(handle.get(), &onStack);
    }
    EXPECT_EQ(handle.get(), nullptr);
}

}  // namespace
