// Delivers touches and keys to the listeners of a scene's nodes.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/node.h"

namespace px {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Touches are offered to listeners in scene-graph priority: the node drawn last (on top) is
// asked first. A listener that accepts a touch receives its later events; a swallowing one
// hides the touch from the listeners below it. Listeners are held weakly: a listener whose
// node has died or left the stage receives nothing more.
class InputDispatcher {
  public:
    // `time` is the game time the event is delivered at (Touch::time).
    void touch(Node* root, TouchPhase phase, int id, Vec2 location, double time = 0);
    void keyPressed(Node* root, int keyCode);
    void keyReleased(Node* root, int keyCode);
    // Cancels every touch in progress (for example when the scene is replaced).
    void cancelAll();
    bool hasActiveTouch() const { return !active_.empty(); }

  private:
    struct Claim {
        std::weak_ptr<TouchListener> listener;
        RefPtr<Node> node;  // kept only to test whether it is still running
    };
    struct Active {
        Touch touch;
        std::vector<Claim> claims;
    };
    std::map<int, Active> active_;
};

}  // namespace px
