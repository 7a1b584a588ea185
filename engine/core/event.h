// Touch and key listeners. A listener belongs to one node and dies with it.
#pragma once
#include <functional>
#include <memory>

#include "engine/core/geometry.h"

namespace px {

// One finger. Locations are in design coordinates (origin bottom-left, y up).
struct Touch {
    int id = 0;
    Vec2 location;    // now
    Vec2 previous;    // at the previous event of this touch
    Vec2 start;       // where it began
    double time = 0;  // game time when the event was delivered (the director's game clock)
    Vec2 getLocation() const { return location; }
};

// One-by-one touch listener with scene-graph priority: the listener whose node is drawn on top
// is asked first. A listener that accepts the began event receives the moved, ended and
// cancelled events of that touch; with swallow set, listeners below never see it.
struct TouchListener {
    std::function<bool(Touch&)> onBegan;  // accept the touch? (unset: refuse)
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallow = false;
    bool enabled = true;
};

// Android key codes for the keys the game sees; desktop hosts map their keys onto these.
enum KeyCode : int { kKeyBack = 4, kKeyMenu = 82 };

struct KeyListener {
    std::function<void(int keyCode)> onPressed;
    std::function<void(int keyCode)> onReleased;
    bool enabled = true;
};

using TouchListenerPtr = std::shared_ptr<TouchListener>;
using KeyListenerPtr = std::shared_ptr<KeyListener>;

// A listener that hands each event to `handler`'s onTouchBegan, onTouchMoved, onTouchEnded and
// (when it has one) onTouchCancelled, the way the game's layers name them. The handler must
// outlive the listener: a node's own listener dies with the node.
template <typename Handler>
TouchListenerPtr forwardingTouchListener(Handler* handler, bool swallow = false) {
    auto l = std::make_shared<TouchListener>();
    l->swallow = swallow;
    l->onBegan = [handler](Touch& t) { return handler->onTouchBegan(t); };
    l->onMoved = [handler](Touch& t) { handler->onTouchMoved(t); };
    l->onEnded = [handler](Touch& t) { handler->onTouchEnded(t); };
    if constexpr (requires(Touch & t) { handler->onTouchCancelled(t); })
        l->onCancelled = [handler](Touch& t) { handler->onTouchCancelled(t); };
    return l;
}

}  // namespace px
