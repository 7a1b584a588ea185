/*
 * Scrolls a container node inside a view by moving the container's position, which is the content
 * offset. A drag feeds an unbounded finger offset through rubber() to get the shown offset; on
 * release the content either glides under decelerate() or is brought back into range by
 * relocate(). Timed moves run in animate(). Glide and animation exclude each other, since both
 * begin with stopScrolling(), and moves of the content go through moveContainer(), which tells the
 * delegate. Drawing wraps the renderer so that the content is cut to the view.
 */
#include "engine/widgets/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/widgets/clip_renderer.h"

namespace px {

namespace {
// Past an end, the content moves this fraction of the finger's travel.
constexpr float kRubber = 0.5f;
// How far past an end the content may go, as a fraction of the view.
constexpr float kOverscroll = 0.5f;
// Release speed is measured over the last part of the drag.
constexpr double kVelocityWindow = 0.1;
// Slower releases do not glide (units per second).
constexpr float kMinFlingSpeed = 50;
// A glide ends below this speed (units per second).
constexpr float kStopSpeed = 10;
// Speed decay rates per second: gliding freely, and while past an end.
constexpr float kFriction = 3.0f;
// Six times the free rate: over a step of 1/60 s the speed keeps about 74 percent past an end,
// against 95 percent inside.
constexpr float kOutsideBrake = 18.0f;
// Finishing tolerance for animations on the stepped clock.
constexpr double kTimeEpsilon = 1e-4;

// Separate schedule keys, so that a finished glide or animation can be removed by name;
// stopScrolling() removes both.
const std::string kGlideKey = "px.scroll.glide";
const std::string kMoveKey = "px.scroll.move";
}  // namespace

RefPtr<ScrollView> ScrollView::create(Size viewSize, Node* container) {
    auto v = make<ScrollView>();
    v->setViewSize(viewSize);
    if (container) v->setContainer(container);
    return v;
}

ScrollView::ScrollView() {
    setPosition(0, 0);
    RefPtr<Node> c = Node::create();
    // An empty container from the start, because the offset and zoom methods use container_
    // without a null check.
    setContainer(c.get());
    auto l = std::make_shared<TouchListener>();
    // Not swallowed, so buttons inside the content still get the touch while the view follows it.
    l->swallow = false;
    l->onBegan = [this](Touch& t) { return began(t); };
    l->onMoved = [this](Touch& t) { moved(t); };
    l->onEnded = [this](Touch& t) { ended(t); };
    l->onCancelled = [this](Touch& t) { cancelled(t); };
    addTouchListener(l);
}

// --- sizes ----------------------------------------------------------------------------------

void ScrollView::setViewSize(Size s) {
    Size oldView = getViewSize();
    Node::setContentSize(s);
    if (container_) resized(oldView, getContainerSize());
    viewResized();
}

void ScrollView::setContainerSize(Size s) {
    if (!container_) return;
    Size oldContent = getContainerSize();
    container_->setContentSize(s);
    resized(getViewSize(), oldContent);
}

Size ScrollView::getContainerSize() const {
    return container_ ? container_->getContentSize() : Size{};
}

void ScrollView::setContainer(Node* container) {
    // Null is refused so that a container, once set, is only ever replaced by another.
    if (!container || container == container_.get()) return;
    stopScrolling();
    if (container_) removeChild(container_.get());
    container_ = container;
    // With the anchor point left out of positioning, the container's position can serve directly
    // as the scroll offset.
    container_->setIgnoreAnchorPointForPosition(true);
    container_->setPosition(0, 0);
    addChild(container_.get());
}

// The old sizes are not needed here: the present offset is brought into the new range.
void ScrollView::resized(Size, Size) {
    resettle(getContentOffset());
}

void ScrollView::resettle(Vec2 offset) {
    Vec2 c = clampOffset(offset);
    if (animating_) {
        // Must run before moveContainer(), as it needs the offset from before the correction.
        // Shifting the start by the same amount lets a running animation go on from the corrected
        // place.
        animFrom_ += c - getContentOffset();
        animTo_ = clampOffset(animTo_);
    }
    moveContainer(c);
    if (tracking_) {
        Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        // Rebases the drag, so the next finger move continues from here instead of jumping back to
        // the old offset.
        fingerOffset_ = {unrubber(c.x, lo.x, hi.x), unrubber(c.y, lo.y, hi.y)};
    }
}

// --- settings -------------------------------------------------------------------------------

void ScrollView::setBounceable(bool b) {
    bounceable_ = b;
    // Content past an end jumps back at once, since relocate() already sees bouncing off. During a
    // drag the next move clamps it instead.
    if (!b && !tracking_) relocate();
}

void ScrollView::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    if (!enabled && tracking_) endTouch(false);
}

// --- offset ---------------------------------------------------------------------------------

Vec2 ScrollView::getContentOffset() const {
    return container_->getPosition();
}

Vec2 ScrollView::minContainerOffset() const {
    Size view = getViewSize(), content = getContainerSize();
    float w = content.width * container_->getScaleX();
    float h = content.height * container_->getScaleY();
    // A view 300 wide over content 1000 wide gives -700. Content narrower than the view gives 0,
    // not a positive value.
    return {std::min(0.0f, view.width - w), std::min(0.0f, view.height - h)};
}

Vec2 ScrollView::clampOffset(Vec2 o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceSeconds);
        return;
    }
    stopScrolling();
    Vec2 c = clampOffset(offset);
    moveContainer(c);
    // A drag in progress carries on from the new offset.
    if (tracking_) fingerOffset_ = c;
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    animateTo(clampOffset(offset), seconds, Easing::EaseOut);
}

void ScrollView::moveContainer(Vec2 offset) {
    // The delegate hears about real changes only.
    if (container_->getPosition() == offset) return;
    container_->setPosition(offset);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

// Leaves the content where it is, even past an end, and does not end a drag. Callers that need it
// in range must move it themselves.
void ScrollView::stopScrolling() {
    decelerating_ = false;
    animating_ = false;
    velocity_ = {};
    unschedule(kGlideKey);
    unschedule(kMoveKey);
}

void ScrollView::animateTo(Vec2 offset, float seconds, Easing easing) {
    // Must come first, as it clears animating_ and removes the schedule that is set below.
    stopScrolling();
    // Also keeps animate() from dividing by zero.
    if (seconds <= 0) {
        moveContainer(offset);
        return;
    }
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animElapsed_ = 0;
    animSeconds_ = seconds;
    animEasing_ = easing;
    schedule([this](float dt) { animate(dt); }, kMoveKey);
}

void ScrollView::animate(float dt) {
    animElapsed_ += dt;
    if (animElapsed_ + kTimeEpsilon >= animSeconds_) {
        // The animation is closed before the last move, so a delegate that starts a new one from
        // its callback does not have it removed here. The move lands exactly on the target.
        animating_ = false;
        unschedule(kMoveKey);
        moveContainer(animTo_);
        return;
    }
    float p = float(animElapsed_ / animSeconds_);
    // Cubic ease-out: at half the time, p = 0.5 becomes 0.875.
    if (animEasing_ == Easing::EaseOut) p = 1 - (1 - p) * (1 - p) * (1 - p);
    moveContainer(animFrom_ + (animTo_ - animFrom_) * p);
}

void ScrollView::relocate() {
    Vec2 o = getContentOffset(), c = clampOffset(o);
    if (c == o) return;
    if (bounceable_)
        animateTo(c, kBounceSeconds, Easing::EaseOut);
    else
        animateTo(c, 0, Easing::Linear);
}

// --- zoom -----------------------------------------------------------------------------------

float ScrollView::getZoomScale() const {
    return container_->getScaleX();
}

void ScrollView::setZoomScale(float scale) {
    scale = std::clamp(scale, minScale_, maxScale_);
    float old = getZoomScale();
    if (scale == old || old == 0) return;
    stopScrolling();
    // The content point at the view's centre stays there.
    Size view = getViewSize();
    Vec2 centre{view.width / 2, view.height / 2};
    Vec2 o = getContentOffset();
    // The content point now at the view's centre, in unscaled units. With a view 300 wide, offset
    // -100 and scale 1 it is 250; at scale 2 the new offset is 150 - 500 = -350, which puts that
    // point at 150 again.
    Vec2 p = (centre - o) * (1 / old);
    // Has to precede clampOffset(), whose range depends on the scale. Near an edge the clamp wins
    // and the centre point shifts.
    container_->setScale(scale);
    moveContainer(clampOffset(centre - p * scale));
    if (delegate_) delegate_->scrollViewDidZoom(this);
}

// --- touch ----------------------------------------------------------------------------------

bool ScrollView::allowsX() const {
    return direction_ == ScrollDirection::Horizontal || direction_ == ScrollDirection::Both;
}
bool ScrollView::allowsY() const {
    return direction_ == ScrollDirection::Vertical || direction_ == ScrollDirection::Both;
}

Vec2 ScrollView::overscrollLimit() const {
    Size view = getViewSize();
    return {view.width * kOverscroll, view.height * kOverscroll};
}

// Maps the finger offset to the shown one. With hi = 0 and limit = 150, a finger offset of 100
// shows 50, and anything from 300 up shows 150.
float ScrollView::rubber(float f, float lo, float hi, float limit) const {
    if (!bounceable_) return std::clamp(f, lo, hi);
    if (f > hi) return hi + std::min((f - hi) * kRubber, limit);
    if (f < lo) return lo - std::min((lo - f) * kRubber, limit);
    return f;
}

// The inverse of rubber() up to its limit: 50 past the end gives 100 back. Without it, content
// caught while past an end would jump when the finger moves.
float ScrollView::unrubber(float o, float lo, float hi) const {
    if (!bounceable_) return std::clamp(o, lo, hi);
    if (o > hi) return hi + (o - hi) / kRubber;
    if (o < lo) return lo - (lo - o) / kRubber;
    return o;
}

bool ScrollView::began(Touch& t) {
    // A new touch with the tracked id means the tracked one's end was lost.
    if (tracking_ && t.id == touchId_) endTouch(false);
    if (tracking_ || !touchEnabled_ || !isRunning() || !isShownInTree(this)) return false;
    Vec2 local = convertToNodeSpace(t.location);
    Size view = getViewSize();
    if (!Rect(0, 0, view.width, view.height).containsPoint(local)) return false;
    // The finger catches the content where it is.
    stopScrolling();
    tracking_ = true;
    touchMoved_ = false;
    touchId_ = t.id;
    startLocal_ = lastLocal_ = local;
    Vec2 o = getContentOffset(), lo = minContainerOffset(), hi = maxContainerOffset();
    fingerOffset_ = {unrubber(o.x, lo.x, hi.x), unrubber(o.y, lo.y, hi.y)};
    samples_.clear();
    samples_.push_back({t.time, o});
    return true;
}

void ScrollView::moved(Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    Vec2 local = convertToNodeSpace(t.location);
    Vec2 d = local - lastLocal_;
    lastLocal_ = local;
    // Measured from where the touch began, and kept set even if the finger comes back.
    if ((local - startLocal_).length() > kTapSlop) touchMoved_ = true;

    Vec2 lo = minContainerOffset(), hi = maxContainerOffset(), lim = overscrollLimit();
    Vec2 o = getContentOffset();
    // Updates the finger offset in place and returns the shown offset. With a limit of 150 the
    // finger offset stops 300 past the end, just where rubber() reaches that limit.
    auto axis = [&](float& f, float delta, float lo1, float hi1, float lim1) {
        // The finger offset saturates where the content stops, so pulling back acts at once.
        f = std::clamp(f + delta, lo1 - lim1 / kRubber, hi1 + lim1 / kRubber);
        return rubber(f, lo1, hi1, lim1);
    };
    if (allowsX()) o.x = axis(fingerOffset_.x, d.x, lo.x, hi.x, lim.x);
    if (allowsY()) o.y = axis(fingerOffset_.y, d.y, lo.y, hi.y, lim.y);
    moveContainer(o);

    double tNow = t.time;
    samples_.push_back({tNow, o});
    // Keep what the release speed needs: the samples of the window and one before it.
    while (samples_.size() > 2 && samples_[1].time <= tNow - kVelocityWindow)
        samples_.erase(samples_.begin());
}

void ScrollView::ended(Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    endTouch(true, t.time);
}

void ScrollView::cancelled(Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    endTouch(false);
}

// Closes the drag, then starts a glide if the release was fast enough, else brings the content
// into range. Without inertia the speed is not measured and relocate() takes over.
void ScrollView::endTouch(bool withInertia, double time) {
    tracking_ = false;
    Vec2 v;
    if (withInertia && !samples_.empty()) {
        double tEnd = time;
        Vec2 oEnd = getContentOffset();
        // The latest sample at least a window old, else the oldest one.
        const Sample* from = &samples_.front();
        for (const Sample& s : samples_)
            if (s.time <= tEnd - kVelocityWindow + kTimeEpsilon) from = &s;
        // Moving 30 units in 0.1 s gives 300 units per second. A finger that rested longer than
        // the window before lifting gives zero, because the chosen sample already has the final
        // offset.
        double span = tEnd - from->time;
        if (span > kTimeEpsilon) v = (oEnd - from->offset) * float(1 / span);
        if (!allowsX()) v.x = 0;
        if (!allowsY()) v.y = 0;
    }
    samples_.clear();
    if (v.length() >= kMinFlingSpeed) {
        stopScrolling();
        velocity_ = v;
        decelerating_ = true;
        schedule([this](float dt) { decelerate(dt); }, kGlideKey);
    } else {
        relocate();
    }
}

void ScrollView::decelerate(float dt) {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset(), lim = overscrollLimit();
    Vec2 o = getContentOffset();
    auto axis = [&](float& v, float& p, float lo1, float hi1, float lim1) {
        bool outside = p < lo1 || p > hi1;
        // The exponential makes the speed lost over a given time independent of the frame length.
        // A free glide covers about a third of its starting speed: 600 units per second carry the
        // content a little under 200 units.
        v *= std::exp(-(outside ? kOutsideBrake : kFriction) * dt);
        p += v * dt;
        // Without bouncing the glide stops dead at the end; with it, the content may run past by
        // the overscroll limit.
        float a = bounceable_ ? lo1 - lim1 : lo1, b = bounceable_ ? hi1 + lim1 : hi1;
        if (p < a || p > b) {
            p = std::clamp(p, a, b);
            v = 0;
        }
    };
    axis(velocity_.x, o.x, lo.x, hi.x, lim.x);
    axis(velocity_.y, o.y, lo.y, hi.y, lim.y);
    moveContainer(o);
    if (velocity_.length() < kStopSpeed) {
        decelerating_ = false;
        velocity_ = {};
        unschedule(kGlideKey);
        // Brings back content that came to rest past an end.
        relocate();
    }
}

void ScrollView::onExit() {
    Layer::onExit();
    // Closes the drag here rather than waiting for a touch end, and without a glide.
    if (tracking_) endTouch(false);
}

// --- drawing --------------------------------------------------------------------------------

void ScrollView::visit(Renderer& r, const Affine& parentWorld, uint8_t parentOpacity) {
    if (!clipping_ || !isVisible()) {
        Layer::visit(r, parentWorld, parentOpacity);
        return;
    }
    Size view = getViewSize();
    Affine world = parentWorld * nodeToParentTransform();
    // The rectangle is in the space the quads are drawn in. If r is itself a clip of an outer
    // scroll view, both cuts apply.
    ClipRenderer clip(r, world.applyRect(Rect(0, 0, view.width, view.height)));
    // Given the parent's transform, as in the unclipped call above, not the world computed for the
    // clip rectangle.
    Layer::visit(clip, parentWorld, parentOpacity);
}

}  // namespace px
