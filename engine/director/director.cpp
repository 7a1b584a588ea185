#include "engine/director/director.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/sprite.h"
#include "engine/core/walk.h"

namespace px {

namespace {
Director* gInstance = nullptr;
}

Director::Director(Services& services)
    : services_(services), clock_(services.gameClock()), gameThread_(std::this_thread::get_id()) {
    gInstance = this;
}

Director::~Director() {
    shutdown();
    if (gInstance == this) gInstance = nullptr;
}

Director* Director::getInstance() {
    return gInstance;
}

Services& services() {
    assert(gInstance && "px::services() with no director");
    return gInstance->services();
}

void Director::setFrameSize(int width, int height) {
    frame_ = {float(width > 0 ? width : 1), float(height > 0 ? height : 1)};
}

Size Director::getVisibleSize() const {
    return {kDesignHeight * frame_.width / frame_.height, kDesignHeight};
}

float Director::aspectRatioFactor() const {
    return (frame_.width / frame_.height) / 1.5f;
}
float Director::screenFitFactor() const {
    return std::min(1.0f, aspectRatioFactor());
}
float Director::coverFactor() const {
    return std::max(1.0f, aspectRatioFactor());
}

Vec2 Director::frameToDesign(Vec2 pixel) const {
    float k = kDesignHeight / frame_.height;
    return {pixel.x * k, kDesignHeight - pixel.y * k};
}

void Director::runWithScene(RefPtr<Scene> scene) {
    replaceScene(std::move(scene));
}

void Director::replaceScene(RefPtr<Scene> scene) {
    assert(scene && "replaceScene with a null scene");
    // The scene and its full-screen layers take the visible design size before its first
    // frame (and before the old scene goes).
    if (scene) scene->fitToCanvas(getVisibleSize());
    pending_ = std::move(scene);
}

void Director::applyPendingScene() {
    if (!pending_) return;
    RefPtr<Scene> next = std::move(pending_);
    pending_.reset();
    RefPtr<Scene> old = std::move(running_);
    input_.cancelAll();
    clock_.setChangingScene(true);
    if (old) {
        old->onExit();
        old->cleanup();
    }
    running_ = next;
    old.reset();  // the outgoing scene is destroyed here unless someone else holds it
    if (running_ && !running_->isRunning()) running_->onEnter();
    clock_.setChangingScene(false);
    if (onSceneChanged) onSceneChanged(running_.get());
}

void Director::shutdown() {
    ended_ = true;
    // Touches go first: a node held only by its touch dies while its scene is still whole.
    input_.cancelAll();
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_.reset();
    pending_.reset();
}

void Director::step(float dt) {
    if (ended_) return;
    // A frame time that is not a finite, non-negative number (a host clock gone wrong) counts
    // as no time: NaN would poison the game clock for good and infinity would never finish a
    // schedule's catching up.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    gameThread_ = std::this_thread::get_id();
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
    if (endRequested_) {
        shutdown();
        return;
    }
    if (!loopRunning_) return;
    ++frames_;
    clock_.advance(dt);
    if (!paused_ && running_) {
        // Two walks, each over the nodes listed when it starts; what their callbacks start or
        // stop is applied when each walk ends (engine/core/walk.h). A pause asked for by a
        // closure holds the rest of the frame too.
        listNodes();
        {
            WalkScope walk;
            for (auto& n : held_)
                if (!paused_ && n->isRunning()) n->updateSchedules(dt);
        }
        // The schedules' changes to the tree are in the actions' walk.
        if (WalkScope::treeChanges() != listedAt_) listNodes();
        {
            WalkScope walk;
            for (auto& n : held_)
                if (!paused_ && n->isRunning()) n->updateActions(dt);
        }
        held_.clear();
    }
    // An end asked for during the updates wins over a scene change asked for with it: the
    // new scene would only be entered to be destroyed at once.
    if (endRequested_) {
        shutdown();
        return;
    }
    applyPendingScene();
    if (endRequested_) {
        shutdown();
        return;
    }
    if (renderer_) render(*renderer_, int(frame_.width), int(frame_.height));
    clock_.endFrame();
}

void Director::listNodes() {
    scratch_.clear();
    running_->collectInDrawOrder(scratch_);
    held_.assign(scratch_.begin(), scratch_.end());
    listedAt_ = WalkScope::treeChanges();
}

void Director::render(Renderer& r, int w, int h) {
    FrameSetup setup;
    setup.targetWidth = w;
    setup.targetHeight = h;
    setup.viewportX = 0;
    setup.viewportY = 0;
    setup.viewportWidth = w;
    setup.viewportHeight = h;
    setup.visibleDesign = Rect(0, 0, kDesignHeight * float(w) / float(h), kDesignHeight);
    setup.clearColor = clear_;
    r.beginFrame(setup);
    if (running_) running_->visit(r, Affine::identity(), 255);
    r.endFrame();
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::performOnGameThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

bool Director::isGameThread() const {
    return std::this_thread::get_id() == gameThread_;
}

void Director::touchBegan(int id, Vec2 p) {
    input_.touch(running_.get(), TouchPhase::Began, id, p, clock_.totalTime());
}
void Director::touchMoved(int id, Vec2 p) {
    input_.touch(running_.get(), TouchPhase::Moved, id, p, clock_.totalTime());
}
void Director::touchEnded(int id, Vec2 p) {
    input_.touch(running_.get(), TouchPhase::Ended, id, p, clock_.totalTime());
}
void Director::touchCancelled(int id, Vec2 p) {
    input_.touch(running_.get(), TouchPhase::Cancelled, id, p, clock_.totalTime());
}
void Director::keyPressed(int code) {
    input_.keyPressed(running_.get(), code);
}
void Director::keyReleased(int code) {
    input_.keyReleased(running_.get(), code);
}

}  // namespace px
