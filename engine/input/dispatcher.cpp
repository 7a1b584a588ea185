#include "engine/input/dispatcher.h"

#include <algorithm>

#include "engine/core/walk.h"

namespace px {

namespace {
bool nodeTakesInput(const Node* n) {
    return n && n->isRunning();
}
// Whether the listener is still on its node: one taken off during a dispatch (its owner may
// still hold it) hears nothing more.
bool stillListening(const Node* n, const TouchListenerPtr& l) {
    const auto& ls = n->touchListeners();
    return std::find(ls.begin(), ls.end(), l) != ls.end();
}
}  // namespace

void InputDispatcher::touch(Node* root, TouchPhase phase, int id, Vec2 location, double time) {
    // One event is one walk: what its handlers start or stop is applied when it is delivered.
    WalkScope walk;
    if (phase == TouchPhase::Began) {
        // A new touch with an id still in progress means the host lost that touch's end:
        // cancel it, so its listeners never take this touch's events for their own.
        if (active_.count(id))
            touch(root, TouchPhase::Cancelled, id, active_[id].touch.location, time);
        if (!root) return;
        Active act;
        act.touch.id = id;
        act.touch.location = act.touch.previous = act.touch.start = location;
        act.touch.time = time;
        std::vector<Node*> order;
        root->collectInDrawOrder(order);
        // Snapshot the listeners top-most first; handlers may change the tree meanwhile.
        std::vector<std::pair<RefPtr<Node>, TouchListenerPtr>> candidates;
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const auto& ls = (*it)->touchListeners();
            for (auto l = ls.rbegin(); l != ls.rend(); ++l) candidates.emplace_back(*it, *l);
        }
        for (auto& [node, l] : candidates) {
            if (!l->enabled || !nodeTakesInput(node.get()) || !l->onBegan) continue;
            if (!stillListening(node.get(), l)) continue;
            if (l->onBegan(act.touch)) {
                act.claims.push_back({l, node});
                if (l->swallow) break;
            }
        }
        if (!act.claims.empty()) active_[id] = std::move(act);
        return;
    }
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Active& act = it->second;
    act.touch.previous = act.touch.location;
    act.touch.location = location;
    act.touch.time = time;
    Touch t = act.touch;
    std::vector<Claim> claims = act.claims;
    if (phase != TouchPhase::Moved) active_.erase(it);
    for (auto& c : claims) {
        auto l = c.listener.lock();
        if (!l || !nodeTakesInput(c.node.get()) || !stillListening(c.node.get(), l)) continue;
        switch (phase) {
            case TouchPhase::Moved:
                if (l->enabled && l->onMoved) l->onMoved(t);
                break;
            case TouchPhase::Ended:
                if (l->enabled && l->onEnded) l->onEnded(t);
                break;
            case TouchPhase::Cancelled:
                if (l->onCancelled) l->onCancelled(t);
                break;
            case TouchPhase::Began:
                break;
        }
    }
}

void InputDispatcher::cancelAll() {
    active_.clear();
}

namespace {
void keys(Node* root, int code, bool pressed) {
    if (!root) return;
    WalkScope walk;
    std::vector<Node*> order;
    root->collectInDrawOrder(order);
    std::vector<std::pair<RefPtr<Node>, KeyListenerPtr>> all;
    for (Node* n : order)
        for (auto& l : n->keyListeners()) all.emplace_back(n, l);
    for (auto& [node, l] : all) {
        if (!l->enabled || !node->isRunning()) continue;
        const auto& now = node->keyListeners();
        if (std::find(now.begin(), now.end(), l) == now.end()) continue;  // taken off meanwhile
        if (pressed && l->onPressed) l->onPressed(code);
        if (!pressed && l->onReleased) l->onReleased(code);
    }
}
}  // namespace

void InputDispatcher::keyPressed(Node* root, int code) {
    keys(root, code, true);
}
void InputDispatcher::keyReleased(Node* root, int code) {
    keys(root, code, false);
}

}  // namespace px
