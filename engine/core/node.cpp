#include "engine/core/node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/action.h"
#include "engine/core/sprite.h"
#include "engine/core/walk.h"
#include "engine/platform/log.h"

namespace px {

// Node's fields fill three cache lines: a field more moves a subclass's drawing fields one line
// on, and the drawing walk then reads three.
static_assert(sizeof(Node) == 192, "Node's fields outgrew their cache lines");

namespace {
uint64_t nextArrival = 1;
constexpr double kScheduleEpsilon = 1e-6;
}  // namespace

// --- allocation -----------------------------------------------------------------------------

namespace {
constexpr size_t kLine = 64;
constexpr size_t kPooledLines = 16;  // larger nodes come from the general heap
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};
// Blocks are carved from slabs that are never given back: a freed block waits in its size's
// list for the next node of that size. Per thread, so no lock is taken (a block freed on
// another thread than the one that made it joins that thread's list).
struct NodePool {
    FreeBlock* free[kPooledLines + 1] = {};
    char* slabNext = nullptr;
    char* slabEnd = nullptr;
};
thread_local NodePool pool;

size_t linesFor(size_t size) {
    return (size + kLine - 1) / kLine;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address sanitizer sees every node's own allocation
#else
constexpr bool kPooled = true;
#endif
}  // namespace

void* Node::operator new(std::size_t size) {
    const size_t lines = linesFor(size);
    if (!kPooled || lines > kPooledLines) return ::operator new(size, std::align_val_t(kLine));
    NodePool& p = pool;
    if (FreeBlock* b = p.free[lines]) {
        p.free[lines] = b->next;
        return b;
    }
    const size_t bytes = lines * kLine;
    if (size_t(p.slabEnd - p.slabNext) < bytes) {
        p.slabNext = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(kLine)));
        p.slabEnd = p.slabNext + kSlabBytes;
    }
    void* out = p.slabNext;
    p.slabNext += bytes;
    return out;
}

void Node::operator delete(void* ptr, std::size_t size) {
    if (!ptr) return;
    const size_t lines = linesFor(size);
    if (!kPooled || lines > kPooledLines) {
        ::operator delete(ptr, std::align_val_t(kLine));
        return;
    }
    auto* b = static_cast<FreeBlock*>(ptr);
    b->next = pool.free[lines];
    pool.free[lines] = b;
}

// --- node -----------------------------------------------------------------------------------

RefPtr<Node> Node::create() {
    return make<Node>();
}

Node::Node() = default;

Node::Extras& Node::extras() {
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

std::vector<std::unique_ptr<Node::Scheduled>>& Node::scheduleList() {
    // Nothing is ever added to this one: schedule() adds through extras().
    static std::vector<std::unique_ptr<Scheduled>> none;
    return extras_ ? extras_->schedules : none;
}

const std::string& Node::getName() const {
    static const std::string none;
    return extras_ ? extras_->name : none;
}

void Node::setName(std::string n) {
    if (n.empty() && !extras_) return;
    extras().name = std::move(n);
}

Node::~Node() {
    if (deferred_) WalkScope::forget(this);
    for (auto& a : actions_)
        if (!a->isStopped()) {
            a->markStopped();
            a->setJoining(false);
            a->stop();
        }
    for (auto& c : children_) c->parent_ = nullptr;
}

std::string Node::typeName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return out;
}

// --- tree -----------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->z_ : 0);
}

void Node::addChild(Node* child, int z) {
    addChild(child, z, child ? child->tag_ : kNoTag);
}

void Node::addChild(Node* child, int z, int tag) {
    assert(child && "addChild with a null child");
    assert(child->parent_ == nullptr && "addChild of a node that already has a parent");
    assert(child != this && "a node cannot be its own child");
    if (!child || child->parent_ || child == this) return;
    child->parent_ = this;
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = nextArrival++;
    children_.emplace_back(child);
    hasChildren_ = true;
    childrenDirty_ = true;
    WalkScope::noteTreeChange();
    // A tree shown on a canvas (its root is a scene or a full-screen layer) gives the
    // canvas's size to what joins it; elsewhere the size comes when the tree joins one.
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    if (root->fillsCanvas_) child->fitToCanvas(root->contentSize_);
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->parent_ != this) return;
    RefPtr<Node> keep(child);
    if (child->running_) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const RefPtr<Node>& c) { return c.get() == child; });
    if (it != children_.end()) children_.erase(it);
    hasChildren_ = !children_.empty();
    WalkScope::noteTreeChange();
}

void Node::removeChildByTag(int tag, bool cleanupChild) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanupChild);
}

void Node::removeFromParent(bool cleanupSelf) {
    if (parent_) parent_->removeChild(this, cleanupSelf);
}

void Node::removeAllChildren(bool cleanupChildren) {
    auto old = std::move(children_);
    children_.clear();
    hasChildren_ = false;
    WalkScope::noteTreeChange();
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (cleanupChildren) c->cleanup();
        c->parent_ = nullptr;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::setLocalZOrder(int z) {
    if (z_ == z) return;
    z_ = z;
    if (parent_) {
        // A new z-order counts as a new arrival among equal z.
        arrival_ = nextArrival++;
        parent_->childrenDirty_ = true;
        WalkScope::noteTreeChange();
    }
}

// --- properties -----------------------------------------------------------------------------

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    updateAnchorInPoints();
}
void Node::setIgnoreAnchorPointForPosition(bool v) {
    ignoreAnchor_ = v;
    updateAnchorInPoints();
}
void Node::setContentSize(Size s) {
    contentSize_ = s;
    fillsCanvas_ = false;
    updateAnchorInPoints();
}
void Node::fitToCanvas(Size canvas) {
    if (fillsCanvas_ && contentSize_ != canvas) {
        setContentSize(canvas);
        fillsCanvas_ = true;
    }
    for (auto& c : children_) c->fitToCanvas(canvas);
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    linearDirty_ = true;
}
void Node::setRotation(float deg) {
    rotation_ = deg;
    linearDirty_ = true;
}

// --- geometry -------------------------------------------------------------------------------

void Node::updateLinear() const {
    Linear& t = linear_;
    double rad = double(rotation_) * M_PI / 180.0;
    float cs = float(std::cos(rad)), sn = float(std::sin(rad));
    // Clockwise rotation in a y-up space, after the per-axis scale.
    t.a = scaleX_ * cs;
    t.b = -scaleX_ * sn;
    t.c = scaleY_ * sn;
    t.d = scaleY_ * cs;
    linearDirty_ = false;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::getBoundingBox() const {
    return nodeToParentTransform().applyRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return worldToNodeTransform().apply(world);
}
Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

// --- lifecycle ------------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    auto kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    running_ = false;
    auto kids = children_;
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    auto kids = children_;
    for (auto& c : kids) c->cleanup();
}

void Node::pause() {
    paused_ = true;
}
void Node::resume() {
    paused_ = false;
}

// --- actions --------------------------------------------------------------------------------

void Node::deferChanges() {
    if (deferred_) return;
    deferred_ = true;
    WalkScope::defer(this);
}

void Node::applyDeferred() {
    deferred_ = false;
    for (auto& a : actions_) a->setJoining(false);
    for (auto& sc : scheduleList()) sc->joining = false;
    // Erasing may free closures that hold the last reference to other nodes, or to this one:
    // the dead entries are moved out and destroyed last, when nothing here is touched again.
    // (No hold on this node: it may be called from a constructor, before any reference.)
    // Swapped out whole and the living put back: no allocation when all are dead (a cleanup).
    std::vector<RefPtr<Action>> dead;
    if (std::any_of(actions_.begin(), actions_.end(), [](auto& a) { return a->isStopped(); })) {
        dead.swap(actions_);
        for (auto& a : dead)
            if (!a->isStopped()) actions_.push_back(std::move(a));
    }
    std::vector<std::unique_ptr<Scheduled>> gone;
    auto& schedules = scheduleList();
    if (std::any_of(schedules.begin(), schedules.end(), [](auto& sc) { return sc->removed; })) {
        gone.swap(schedules);
        for (auto& sc : gone)
            if (!sc->removed) schedules.push_back(std::move(sc));
    }
}

Action* Node::runAction(Action* action) {
    assert(action && "runAction with a null action");
    if (!action) return nullptr;
    // One action object moves one node: run on a second node it would silently leave the
    // first where it stands. Refused; a clone() runs on each node.
    if (Node* other = action->getTarget(); other && other != this) {
        log("runAction refused: the action already runs on a %s; run a clone() of it on a %s",
            other->typeName().c_str(), typeName().c_str());
        assert(!"runAction of an action that already runs on another node");
        return nullptr;
    }
    RefPtr<Action> keep(action);
    // An action still listed here (run again mid-way, or from its own closure) keeps its one
    // entry and is stopped before it starts over, so that its parts clean up first.
    bool listed = std::any_of(actions_.begin(), actions_.end(),
                              [action](const RefPtr<Action>& a) { return a.get() == action; });
    if (listed && !action->isStopped()) {
        action->markStopped();
        action->stop();
    }
    if (!listed) actions_.emplace_back(action);
    action->markRunning();
    if (WalkScope::active()) {
        action->setJoining(true);
        deferChanges();
    }
    action->startWithTarget(this);
    return action;
}

void Node::stopAllActions() {
    for (auto& a : actions_)
        if (!a->isStopped()) {
            RefPtr<Action> keep = a;
            a->markStopped();
            a->stop();
        }
    if (WalkScope::active())
        deferChanges();
    else
        applyDeferred();
}

void Node::stopAction(Action* action) {
    for (auto& a : actions_)
        if (a.get() == action && !a->isStopped()) {
            RefPtr<Action> keep = a;
            a->markStopped();
            a->stop();
        }
    if (WalkScope::active())
        deferChanges();
    else
        applyDeferred();
}

void Node::stopActionByTag(int tag) {
    if (Action* a = getActionByTag(tag)) stopAction(a);
}

Action* Node::getActionByTag(int tag) const {
    for (auto& a : actions_)
        if (!a->isStopped() && a->getTag() == tag) return a.get();
    return nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& a : actions_)
        if (!a->isStopped()) ++n;
    return n;
}

void Node::updateActions(float dt) {
    if (paused_ || !running_ || actions_.empty()) return;
    RefPtr<Node> self(this);
    WalkScope walk;
    // Entries are never erased during a walk, and those appended meanwhile are joining.
    for (size_t i = 0; i < actions_.size(); ++i) {
        RefPtr<Action> a = actions_[i];
        if (a->isStopped() || a->isJoining()) continue;
        a->step(dt);
        if (!running_) break;  // the node left the stage during its own action
        if (a->isDone() && !a->isStopped()) {
            a->markStopped();
            a->stop();
            deferChanges();
        }
    }
}

// --- schedules ------------------------------------------------------------------------------

void Node::schedule(ScheduleFn fn, const std::string& key, float interval, unsigned repeat,
                    float delay) {
    unschedule(key);
    auto s = std::make_unique<Scheduled>();
    s->key = key;
    s->fn = std::move(fn);
    s->interval = interval < 0 ? 0 : interval;
    s->repeat = repeat;
    s->delay = delay < 0 ? 0 : delay;
    if (WalkScope::active()) {
        s->joining = true;
        deferChanges();
    }
    extras().schedules.push_back(std::move(s));
}

void Node::scheduleOnce(ScheduleFn fn, float delay, const std::string& key) {
    schedule(std::move(fn), key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    for (auto& s : scheduleList())
        if (s->key == key) s->removed = true;
    if (WalkScope::active())
        deferChanges();
    else
        applyDeferred();
}

void Node::unscheduleAll() {
    for (auto& s : scheduleList()) s->removed = true;
    if (WalkScope::active())
        deferChanges();
    else
        applyDeferred();
}

bool Node::isScheduled(const std::string& key) const {
    if (!extras_) return false;
    for (auto& s : extras_->schedules)
        if (!s->removed && s->key == key) return true;
    return false;
}

void Node::updateSchedules(float dt) {
    if (paused_ || !running_ || scheduleList().empty()) return;
    RefPtr<Node> self(this);
    WalkScope walk;
    for (size_t i = 0; i < scheduleList().size() && running_; ++i) {
        Scheduled* s = scheduleList()[i].get();
        if (s->removed || s->joining) continue;
        s->elapsed += dt;
        auto fire = [&](float arg) {
            // Copy: the callback may replace or remove its own schedule.
            ScheduleFn fn = s->fn;
            bool last = s->repeat == 0;
            if (s->repeat != kRepeatForever && s->repeat > 0) --s->repeat;
            if (last) {
                s->removed = true;
                deferChanges();
            }
            fn(arg);
        };
        if (!s->firstDone) {
            double firstAt = s->delay > 0 ? s->delay : s->interval;
            if (s->elapsed + kScheduleEpsilon < firstAt) continue;
            double over = s->elapsed - firstAt;
            s->firstDone = true;
            s->elapsed = over > 0 ? over : 0;
            fire(s->interval > 0 ? s->interval : dt);
            continue;
        }
        if (s->interval <= 0) {
            s->elapsed = 0;
            fire(dt);
            continue;
        }
        while (!s->removed && s->elapsed + kScheduleEpsilon >= s->interval) {
            s->elapsed -= s->interval;
            fire(s->interval);
            if (!running_) break;
        }
    }
}

// --- input ----------------------------------------------------------------------------------

void Node::addTouchListener(TouchListenerPtr l) {
    if (l) extras().touchListeners.push_back(std::move(l));
}
void Node::addKeyListener(KeyListenerPtr l) {
    if (l) extras().keyListeners.push_back(std::move(l));
}
void Node::removeAllListeners() {
    if (!extras_) return;
    extras_->touchListeners.clear();
    extras_->keyListeners.clear();
}
const std::vector<TouchListenerPtr>& Node::touchListeners() const {
    static const std::vector<TouchListenerPtr> none;
    return extras_ ? extras_->touchListeners : none;
}
const std::vector<KeyListenerPtr>& Node::keyListeners() const {
    static const std::vector<KeyListenerPtr> none;
    return extras_ ? extras_->keyListeners : none;
}

// --- drawing --------------------------------------------------------------------------------

namespace {
// Asks for a sibling's memory this many siblings before it is drawn: in a large flat layer each
// node is otherwise a run of cache misses, and a sprite draws in less time than memory takes.
constexpr size_t kAhead = 24;
}  // namespace

inline void Node::prefetchForVisit() const {
    __builtin_prefetch(this);
    // A subclass's drawing fields; for a bare node, a neighbour's (a prefetch never faults).
    __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(Node));
}

void Node::visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    const Affine world = parentWorld * nodeToParentTransform();
    const uint8_t shown = shownOpacity(opacity_, parentOpacity);
    if (!hasChildren_) {  // most nodes: no order to keep
        draw(r, world, shown);
        return;
    }
    visitChildren(r, world, shown, cascadeOpacity_ ? shown : parentOpacity);
}

void Node::visitChildren(Renderer& r, const Affine& world, uint8_t shown, uint8_t toChildren) {
    sortChildrenIfNeeded();
    const RefPtr<Node>* kids = children_.data();
    const size_t n = children_.size();
    for (size_t j = 0; j < n && j < kAhead; ++j) kids[j]->prefetchForVisit();
    size_t i = 0;
    for (; i < n && kids[i]->z_ < 0; ++i) {
        if (i + kAhead < n) kids[i + kAhead]->prefetchForVisit();
        kids[i]->visit(r, world, toChildren);
    }
    draw(r, world, shown);
    for (; i < n; ++i) {
        if (i + kAhead < n) kids[i + kAhead]->prefetchForVisit();
        kids[i]->visit(r, world, toChildren);
    }
}

void Node::draw(Renderer&, const Affine&, uint8_t) {}

void Node::collectInDrawOrder(std::vector<Node*>& out) {
    sortChildrenIfNeeded();
    size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->collectInDrawOrder(out);
    out.push_back(this);
    for (; i < children_.size(); ++i) children_[i]->collectInDrawOrder(out);
}

}  // namespace px
