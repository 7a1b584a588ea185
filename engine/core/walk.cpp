#include "engine/core/walk.h"

#include <algorithm>
#include <vector>

#include "engine/core/node.h"

namespace px {

namespace {
struct WalkState {
    uint64_t treeChanges = 0;
    std::vector<Node*> deferred;  // in order of their first change; null once destroyed
};
// Constant-initialised: no guard on the hot path, and no order of static initialisation.
constinit WalkState walkState;
WalkState& state() {
    return walkState;
}
}  // namespace

void WalkScope::applyAll() {
    WalkState& s = state();
    detail::walkDeferred = false;
    // Applying drops stopped actions, whose closures may hold the last reference to a node:
    // that node's destructor then forgets itself from this list, so walk it by index.
    for (size_t i = 0; i < s.deferred.size(); ++i)
        if (Node* n = s.deferred[i]) n->applyDeferred();
    s.deferred.clear();
}

uint64_t WalkScope::treeChanges() {
    return state().treeChanges;
}

void WalkScope::defer(Node* node) {
    state().deferred.push_back(node);
    detail::walkDeferred = true;
}

void WalkScope::forget(Node* node) {
    auto& d = state().deferred;
    std::replace(d.begin(), d.end(), node, static_cast<Node*>(nullptr));
}

void WalkScope::noteTreeChange() {
    ++state().treeChanges;
}

}  // namespace px
