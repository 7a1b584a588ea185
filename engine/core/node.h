// The scene graph's node: transform, children, actions, schedules and input listeners.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/core/renderer.h"

namespace px {

class Action;
class Scene;

constexpr int kNoTag = -1;
// The design canvas a scene or layer has until it is shown on one (the director's visible
// size keeps the height of 1280 and follows the view's shape).
constexpr Size kDesignCanvas{1920, 1280};
constexpr unsigned kRepeatForever = ~0u;

// Everything visible or timed in the engine is a Node. A parent owns its children (reference
// counted). Children are drawn and hit-tested by z-order, equal z in order of arrival.
// Actions and schedules belong to the node: they run while the node is in the running scene
// and are dropped when the node is removed with cleanup or destroyed.
class alignas(64) Node : public Ref {
  public:
    static RefPtr<Node> create();
    Node();
    ~Node() override;

    // Nodes (of every kind) come from a pool of whole cache lines, one list of free blocks per
    // size and thread: each node starts on a line, so its drawing block does too (see the
    // fields), with no padding spent per node, and nodes made one after another lie side by side.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    // Class name used in traces and by hosts ("MainScene", "LoadingLayer", ...).
    virtual std::string typeName() const;

    // --- tree ---------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    // The same for a node held by a RefPtr, often one just made: `addChild(Sprite::create())`.
    template <typename N>
    requires std::is_convertible_v<N*, Node*>
    void addChild(const RefPtr<N>& child) { addChild(static_cast<Node*>(child.get())); }
    template <typename N>
    requires std::is_convertible_v<N*, Node*>
    void addChild(const RefPtr<N>& child, int z) { addChild(static_cast<Node*>(child.get()), z); }
    template <typename N>
    requires std::is_convertible_v<N*, Node*>
    void addChild(const RefPtr<N>& child, int z, int tag) {
        addChild(static_cast<Node*>(child.get()), z, tag);
    }
    // Removes a child; with cleanup its (and its subtree's) actions and schedules are dropped.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getChildByTag(int tag) const;
    // Children sorted by z-order then arrival.
    const std::vector<RefPtr<Node>>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    Scene* getScene() const;

    // --- properties ---------------------------------------------------------------------
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const std::string& getName() const;
    void setName(std::string n);
    int getLocalZOrder() const { return z_; }
    void setLocalZOrder(int z);

    Vec2 getPosition() const { return position_; }
    // Moving a node keeps its cached rotation and scale: the translation is worked out from
    // the position whenever the transform is read.
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { setPosition({x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    Vec2 getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a);
    // When set, the node's anchor does not move it: its origin sits at its position
    // (layers and scenes are made this way).
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setIgnoreAnchorPointForPosition(bool v);
    Size getContentSize() const { return contentSize_; }
    // An explicit size: the node no longer follows the canvas (see fillsCanvas).
    virtual void setContentSize(Size s);
    // Whether the node takes the size of the canvas it is shown on: scenes and layers made
    // without a size do. Such a node is made 1920 x 1280 (kDesignCanvas); the director gives
    // a scene the visible design size when it runs it, and a node added to a tree whose root
    // fills the canvas gives the root's size to every node of its subtree that fills it too.
    bool fillsCanvas() const { return fillsCanvas_; }
    // Gives this node, and every node below it that fills the canvas, the canvas size (this
    // node's own size only if it fills the canvas). Costs a walk of the subtree.
    void fitToCanvas(Size canvas);

    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    // Degrees, clockwise.
    float getRotation() const { return rotation_; }
    void setRotation(float deg);

    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    // When set, this node's opacity multiplies its children's (off by default).
    void setCascadeOpacityEnabled(bool v) { cascadeOpacity_ = v; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    Color3B getColor() const { return color_; }
    virtual void setColor(Color3B c) { color_ = c; }

    // --- geometry -----------------------------------------------------------------------
    // The node's rectangle (0, 0, content size) in its parent's space.
    Rect getBoundingBox() const;
    Affine nodeToParentTransform() const {
        if (linearDirty_) updateLinear();
        const Linear& l = linear_;
        return {l.a,
                l.b,
                l.c,
                l.d,
                position_.x - (l.a * anchorInPoints_.x + l.c * anchorInPoints_.y),
                position_.y - (l.b * anchorInPoints_.x + l.d * anchorInPoints_.y)};
    }
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 convertTouchToNodeSpace(const Touch& t) const { return convertToNodeSpace(t.location); }

    // --- lifecycle ----------------------------------------------------------------------
    // Called when the node (or an ancestor) joins / leaves the running scene. Overrides must
    // call the base version.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Drops all actions and schedules of this node and its subtree.
    void cleanup();
    // Per-node pause: its actions and schedules stop until resume().
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // --- actions ------------------------------------------------------------------------
    // Starts the action on this node (run again, an action listed here starts over). An
    // action still running on another node is refused with a log line (an assertion in debug
    // builds) and nullptr: run a clone() there instead.
    Action* runAction(Action* action);
    // The same for an action held by a RefPtr, often one just made: the node keeps it.
    template <typename A>
    requires std::is_convertible_v<A*, Action*> Action* runAction(const RefPtr<A>& action) {
        return runAction(static_cast<Action*>(action.get()));
    }
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules ----------------------------------------------------------------------
    using ScheduleFn = std::function<void(float dt)>;
    // Calls fn every `interval` seconds (0: every frame) after `delay`, `repeat` more times
    // after the first call (kRepeatForever: for ever). A key names the schedule on this node;
    // scheduling an existing key replaces it.
    void schedule(ScheduleFn fn, const std::string& key, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(ScheduleFn fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // --- input --------------------------------------------------------------------------
    void addTouchListener(TouchListenerPtr l);
    void addKeyListener(KeyListenerPtr l);
    void removeAllListeners();
    const std::vector<TouchListenerPtr>& touchListeners() const;
    const std::vector<KeyListenerPtr>& keyListeners() const;

    // --- drawing ------------------------------------------------------------------------
    // Draws this node and its subtree. parentWorld: parent's node-to-world transform;
    // parentOpacity: opacity (0..255) the parent cascades.
    virtual void visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity);
    // Draws this node only (children are drawn by visit).
    virtual void draw(Renderer& r, const Affine& world, uint8_t opacity);

    // --- engine internals ---------------------------------------------------------------
    // Advances schedules then actions by dt. Called by the director for running nodes.
    void updateSchedules(float dt);
    void updateActions(float dt);
    // Appends this node and its subtree in draw order (pre-order by z).
    void collectInDrawOrder(std::vector<Node*>& out);
    // Children in draw order that are drawn before this node (z < 0) count first.
    uint64_t arrivalIndex() const { return arrival_; }

  protected:
    friend class WalkScope;
    // Makes the node follow the canvas (scenes and layers call it when made).
    void setFillsCanvas() { fillsCanvas_ = true; }
    void sortChildrenIfNeeded() const;
    // Whether the node has children, read from the walk's own cache line.
    bool hasChildren() const { return hasChildren_; }
    // Whether the cached rotation and scale wait to be worked out again.
    bool linearDirty() const { return linearDirty_; }
    // The local transform's rotation and scale, cached (the translation follows the position):
    // x' = a x + c y, y' = b x + d y. Read it when linearDirty() is false.
    struct Linear {
        float a = 1, b = 0, c = 0, d = 1;
    };
    const Linear& cachedLinear() const { return linear_; }
    // Where the anchor lies in the node's own space (none when the anchor is ignored).
    Vec2 anchorInPoints() const { return anchorInPoints_; }
    // The opacity a node of opacity `own` shows with under a parent that cascades `parent`.
    static uint8_t shownOpacity(uint8_t own, uint8_t parent) {
        return uint8_t((unsigned(own) * parent + 127) / 255);
    }
    // Works out the cached rotation and scale (they need sine and cosine) after a change.
    void updateLinear() const;
    void updateAnchorInPoints() {
        anchorInPoints_ =
            ignoreAnchor_ ? Vec2{}
                          : Vec2{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    }

  private:
    struct Scheduled {
        std::string key;
        ScheduleFn fn;
        float interval = 0;
        unsigned repeat = 0;  // calls still to make after the first; kRepeatForever for ever
        float delay = 0;
        double elapsed = 0;
        bool firstDone = false;
        bool removed = false;
        bool joining = false;  // made during a walk: steps from the next walk on
    };
    // Changes made during a walk: registers this node once to have them applied at its end.
    void deferChanges();
    // Applies them: joining actions and schedules join, stopped ones leave their lists.
    void applyDeferred();

    // What few nodes have lives apart, made on first use, so that the common node stays small
    // and the drawing walk reads fewer cache lines per node.
    struct Extras {
        std::string name;
        std::vector<std::unique_ptr<Scheduled>> schedules;
        std::vector<TouchListenerPtr> touchListeners;
        std::vector<KeyListenerPtr> keyListeners;
    };
    Extras& extras();
    // The schedules, or an empty list when the node has none (never added to).
    std::vector<std::unique_ptr<Scheduled>>& scheduleList();

    // The fields are placed by who reads them. The first cache line holds everything the
    // drawing walk and a move read (after the table of virtual functions and the reference
    // count): whether the node shows and has children, its opacity and colour, the cached
    // rotation and scale, the position and the anchor's offset. The second holds what the
    // director's walks read (children, whether the node runs, actions, schedules), the third
    // what only the tree's setters and the transform's update read. A subclass's own drawing
    // fields start on the fourth line, so a sprite's walk, move and draw read two cache lines.
    bool visible_ = true;
    bool hasChildren_ = false;  // !children_.empty(), kept where the walk reads it
    mutable bool linearDirty_ = true;
    uint8_t opacity_ = 255;
    mutable Linear linear_;
    Vec2 position_;
    // Where the anchor lies in the node's own space (none when the anchor is ignored): what
    // the translation subtracts, kept with anchor, size and ignoreAnchor_.
    Vec2 anchorInPoints_;
    Color3B color_;
    bool cascadeOpacity_ = false;

    mutable std::vector<RefPtr<Node>> children_;
    Node* parent_ = nullptr;
    int z_ = 0;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    bool paused_ = false;
    // Rarely read.
    bool ignoreAnchor_ = false;
    bool fillsCanvas_ = false;
    bool deferred_ = false;
    // Both lists (this and the schedules) only grow during a walk (stopped entries stay until
    // its end).
    std::vector<RefPtr<Action>> actions_;
    std::unique_ptr<Extras> extras_;

    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    int tag_ = kNoTag;
    uint64_t arrival_ = 0;

    // Asks for the lines a visit reads: the first, and a subclass's drawing fields after Node.
    void prefetchForVisit() const;
    // Draws the children around this node's own drawing (those of z < 0 first); out of line, so
    // that a leaf's visit stays short.
    [[gnu::noinline]] void visitChildren(Renderer& r, const Affine& world, uint8_t shown,
                                         uint8_t toChildren);
};

}  // namespace px
