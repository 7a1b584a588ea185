// The engine's one rule for changes made while it walks the tree.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <cstdint>

namespace px {

class Node;

namespace detail {
// How many walks are open, and whether any node waits for their end (game-loop thread only).
inline constinit int walkDepth = 0;
inline constinit bool walkDeferred = false;
}  // namespace detail

// Marks a walk: the frame's schedules, the frame's actions, or the dispatch of one input event.
// While any walk is open, structural changes a callback makes wait for the end of the
// outermost walk, where they are applied in the order they were asked for:
//   - an action or schedule started on any node joins its node's list there, so it first
//     steps in the next walk whatever the node's place in the tree (and its time counts from
//     there);
//   - an action or schedule stopped is stopped at once (it never calls back again) and taken
//     off its list there;
//   - the walk's own list of nodes is fixed when it starts: a node added meanwhile is first
//     walked next time, a node removed is not walked again.
// Changes to the tree itself (children, tags, z-order) show at once to the code that made
// them, since scenes read back what they just built. Game-loop thread only.
class WalkScope {
  public:
    // Inline: every node's update opens one, so it costs a counter.
    WalkScope() { ++detail::walkDepth; }
    ~WalkScope() {
        if (--detail::walkDepth == 0 && detail::walkDeferred) applyAll();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

    // Whether a walk is open.
    static bool active() { return detail::walkDepth > 0; }
    // Counts changes to any node's children (adds, removals, z-order): a walk that lists the
    // tree again only when this moved keeps its cost flat.
    static uint64_t treeChanges();

  private:
    friend class Node;
    // Applies every deferred change, in order (the end of the outermost walk).
    static void applyAll();
    // A node with changes to apply at the end of the walk (registered once per walk).
    static void defer(Node* node);
    // A node destroyed before the end of the walk.
    static void forget(Node* node);
    static void noteTreeChange();
};

}  // namespace px
