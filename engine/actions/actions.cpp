/*
 * Changes a node's position, scale, angle, opacity, visibility or picture over time, and combines
 * such changes into larger actions. An interval action records the node's state in
 * startWithTarget() and then turns a progress value t, 1 at the end, into a property in update(),
 * so starting has to come first. Composites drive their parts through startWithTarget(), step()
 * and stop(), and hand on the time that a finished part did not use. They mark their parts as
 * owned, or take clones of busy ones, and release them in their destructors. A clone is built from
 * an action's settings and tag, without its running state.
 */
#include "engine/actions/actions.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/platform/log.h"

namespace px {

// --- movement -------------------------------------------------------------------------------

RefPtr<MoveTo> MoveTo::create(float d, Vec2 to) {
    return make<MoveTo>(d, to);
}
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Read at the start of the run, not at creation, so a MoveTo later in a Sequence sets out from
    // where the earlier parts left the node.
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    // Sets an absolute position: from x 10 to x 30, t = 0.25 gives 15. Whatever a MoveBy running
    // beside it has added is overwritten.
    target_->setPosition(from_ + (to_ - from_) * t);
}

RefPtr<MoveBy> MoveBy::create(float d, Vec2 delta) {
    return make<MoveBy>(d, delta);
}
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Needed for replays: with last_ still 1 from an earlier run, a first update at t = 0.1 would
    // throw the node back by 0.9 of delta_.
    last_ = 0;
}
// Applies only this step's share of the delta, so concurrent relative actions add up.
void MoveBy::update(float t) {
    // With a delta of 100, going from t = 0.25 to 0.4 adds 15. If easing takes t from 1.1 back to
    // 1, the share is negative and the node moves back by 10.
    target_->setPosition(target_->getPosition() + delta_ * (t - last_));
    last_ = t;
}

RefPtr<ScaleTo> ScaleTo::create(float d, float s) {
    return make<ScaleTo>(d, s, s);
}
RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    return make<ScaleTo>(d, sx, sy);
}
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
}

RefPtr<RotateTo> RotateTo::create(float d, float deg) {
    return make<RotateTo>(d, deg);
}
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateTo::update(float t) {
    // Takes no shorter way round: from 350 to 10 degrees the angle runs down through 180 at t =
    // 0.5.
    target_->setRotation(from_ + (to_ - from_) * t);
}

RefPtr<RotateBy> RotateBy::create(float d, float deg) {
    return make<RotateBy>(d, deg);
}
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    last_ = 0;
}
void RotateBy::update(float t) {
    target_->setRotation(target_->getRotation() + delta_ * (t - last_));
    last_ = t;
}

namespace {
Vec2 bezierAt(const BezierConfig& c, float t) {
    // Start point is the origin of the relative path.
    float u = 1 - t;
    // The weights of the two control points and the end. At t = 0.5 they are 0.375, 0.375 and
    // 0.125, so x values of 0, 40 and 80 give 25; at t = 1 only the end counts.
    float b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return {b1 * c.control1.x + b2 * c.control2.x + b3 * c.end.x,
            b1 * c.control1.y + b2 * c.control2.y + b3 * c.end.y};
}
}  // namespace

RefPtr<BezierBy> BezierBy::create(float d, const BezierConfig& c) {
    return make<BezierBy>(d, c);
}
void BezierBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    last_ = {};
}
void BezierBy::update(float t) {
    Vec2 p = bezierAt(config_, t);
    // Adds the step between two points of the curve instead of setting a position, so other
    // relative actions on the node keep their effect.
    target_->setPosition(target_->getPosition() + (p - last_));
    last_ = p;
}

RefPtr<BezierTo> BezierTo::create(float d, const BezierConfig& c) {
    return make<BezierTo>(d, c);
}
void BezierTo::startWithTarget(Node* t) {
    BezierBy::startWithTarget(t);
    Vec2 s = t->getPosition();
    // Turns the parent-space points into the offsets that BezierBy::update() expects: an end at
    // (100, 50) from a node at (30, 10) becomes (70, 40). absolute_ stays unchanged, so a replay
    // from another place still ends at the same point.
    config_ = {absolute_.control1 - s, absolute_.control2 - s, absolute_.end - s};
}

// --- appearance -----------------------------------------------------------------------------

RefPtr<FadeTo> FadeTo::create(float d, uint8_t o) {
    return make<FadeTo>(d, o);
}
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    float v = float(from_) + (float(to_) - float(from_)) * t;
    // Easing can push t past 1. Fading from 0 to 255 at t = 1.2 gives 306, which is held at 255;
    // the cast alone would wrap it to 50.
    target_->setOpacity(uint8_t(std::clamp(std::lround(v), 0L, 255L)));
}

RefPtr<Blink> Blink::create(float d, int times) {
    return make<Blink>(d, times);
}
void Blink::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    originalVisible_ = t->isVisible();
}
void Blink::update(float t) {
    // Also keeps the division below from seeing a count of zero.
    if (times_ <= 0 || t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / float(times_);
    float m = std::fmod(t, slice);
    // Each slice is hidden in its first half and shown in its second. With two blinks a slice is
    // 0.5, so t = 0.1 hides, 0.3 shows, 0.6 hides and 0.8 shows.
    target_->setVisible(m > slice / 2);
}
void Blink::stop() {
    // A blink cut short in a hidden half would otherwise leave the node invisible. This comes
    // before the base stop(), while target_ can still be used.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

RefPtr<EaseElasticOut> EaseElasticOut::create(RefPtr<ActionInterval> inner, float period) {
    return make<EaseElasticOut>(inner.get(), period);
}
void EaseElasticOut::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The inner action is started but not stepped: this action keeps the time and passes eased
    // progress to the inner update().
    inner_->startWithTarget(t);
}
float EaseElasticOut::ease(float t, float period) {
    // The ends are exact, so the inner action finishes on its target and not on the tail of the
    // curve.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    if (period <= 0) period = 0.3f;
    double s = period / 4.0;
    // A sine that dies away around 1. With a period of 0.3, s is 0.075 and t = 0.15 gives about
    // 1.35, so the inner update() must cope with values above 1.
    return float(std::pow(2.0, -10.0 * t) * std::sin((t - s) * 2.0 * M_PI / period) + 1.0);
}
void EaseElasticOut::update(float t) {
    inner_->update(ease(t, period_));
}
void EaseElasticOut::stop() {
    // Lets the inner action do its own clean-up, such as Blink restoring visibility.
    inner_->stop();
    ActionInterval::stop();
}

RefPtr<DelayTime> DelayTime::create(float d) {
    return make<DelayTime>(d);
}

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return make<CallFunc>(std::move(fn));
}
void CallFunc::execute() {
    // Calling an empty std::function would throw, so an action without a closure does nothing.
    if (fn_) {
        auto fn = fn_;  // the closure may stop this action and free fn_
        fn();
    }
}

// --- composition ----------------------------------------------------------------------------

namespace {

// "MoveBy" for a px::MoveBy.
std::string actionName(const Action& a) {
    int status = 0;
    const char* mangled = typeid(a).name();
    // The result is allocated with malloc, hence the free() below, which also accepts the null
    // returned on failure.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    if (out.starts_with("px::")) out.erase(0, 4);
    return out;
}

// The part itself when it is free (or already this composite's), else a clone of it.
RefPtr<Action> adopt(RefPtr<Action> part, const Action* owner, bool repeatedHere = false) {
    if (!part) return part;
    const bool elsewhere = part->owner() && part->owner() != owner;
    // A part without an owner is still busy if it has a target. One already owned by this
    // composite passes unless repeatedHere is set, which is how a Sequence can hold the same part
    // twice.
    if (elsewhere || repeatedHere || (!part->owner() && part->getTarget())) {
        log("%s: its %s %s; a clone of it runs here instead", actionName(*owner).c_str(),
            actionName(*part).c_str(),
            elsewhere      ? "already belongs to another action"
            : repeatedHere ? "is listed in it twice"
                           : "already runs on a node");
        part = part->clone();
    }
    // The mark makes a later composite clone this part. Destructors clear it, so a part that
    // outlives its composite can be taken again as it is.
    part->setOwner(owner);
    return part;
}

RefPtr<ActionInterval> adoptInterval(ActionInterval* inner, const Action* owner) {
    RefPtr<Action> part = adopt(RefPtr<Action>(inner), owner);
    // The cast is unchecked: the clone() of an interval action has to return an interval action
    // too.
    return RefPtr<ActionInterval>(static_cast<ActionInterval*>(part.get()));
}

void disown(const RefPtr<Action>& part, const Action* owner) {
    // Only the owner's own mark is cleared. For a part listed twice in a Sequence the second call
    // finds no mark and does nothing.
    if (part && part->owner() == owner) part->setOwner(nullptr);
}

}  // namespace

// The inner action must not be null, as its duration is read before anything else.
EaseElasticOut::EaseElasticOut(ActionInterval* inner, float period)
    : ActionInterval(inner->getDuration()), inner_(adoptInterval(inner, this)), period_(period) {}
EaseElasticOut::~EaseElasticOut() {
    if (inner_ && inner_->owner() == this) inner_->setOwner(nullptr);
}

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<Action>> actions) {
    return make<Sequence>(std::move(actions));
}
Sequence::Sequence(std::vector<RefPtr<Action>> actions) : actions_(std::move(actions)) {
    // Dropping null entries here lets the other methods use each part without a check.
    std::erase(actions_, RefPtr<Action>());
    // One after the other: a part listed twice here runs twice on the same node, which is fine.
    for (auto& a : actions_) {
        a = adopt(std::move(a), this);
        // A part listed twice counts twice, as it also runs twice.
        duration_ += a->getDuration();
    }
}
Sequence::~Sequence() {
    for (auto& a : actions_) disown(a, this);
}
void Sequence::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    // No part is started yet; step() starts each one when its turn comes, so it reads the state
    // the previous parts left.
    index_ = 0;
    currentStarted_ = false;
}
void Sequence::stop() {
    // Earlier parts were already stopped by step(), and later ones have not started.
    if (index_ < actions_.size() && currentStarted_) actions_[index_]->stop();
    Action::stop();
}
double Sequence::step(double dt) {
    // Taken before a part runs, because a part's closure may stop or restart this sequence in the
    // middle of the step.
    Node* target = target_;
    unsigned run = runCount();
    while (index_ < actions_.size()) {
        Action* a = actions_[index_].get();
        if (!currentStarted_) {
            a->startWithTarget(target);
            currentStarted_ = true;
        }
        // Passes on what is left of the step: with parts of 0.2 and 0.5 seconds, a step of 0.3
        // ends the first and moves the second on by 0.1.
        dt = a->step(dt);
        // Has to come before index_ is touched, since after a restart it belongs to the new run.
        if (interrupted(target, run)) return 0;
        if (!a->isDone()) return 0;
        // Stopping first lets clean-up finish before the next start: an Animate that restores its
        // frame does so before the following one records the sprite's picture.
        a->stop();
        ++index_;
        currentStarted_ = false;
    }
    return dt;
}

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<Action>> actions) {
    return make<Spawn>(std::move(actions));
}
Spawn::Spawn(std::vector<RefPtr<Action>> actions) : actions_(std::move(actions)) {
    std::erase(actions_, RefPtr<Action>());
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Together: a part listed twice would be stepped twice per frame.
        const bool repeated = std::any_of(actions_.begin(), actions_.begin() + long(i),
                                          [&](const auto& b) { return b == actions_[i]; });
        actions_[i] = adopt(std::move(actions_[i]), this, repeated);
        duration_ = std::max(duration_, actions_[i]->getDuration());
    }
}
Spawn::~Spawn() {
    for (auto& a : actions_) disown(a, this);
}
void Spawn::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    elapsed_ = 0;
    done_ = false;
    // Parts start together here and not in step(), so each records the node's state before any of
    // them has been stepped.
    for (auto& a : actions_) a->startWithTarget(t);
}
void Spawn::stop() {
    // Parts that finished early were stopped by step(); a target marks those still running.
    for (auto& a : actions_)
        if (a->getTarget()) a->stop();
    Action::stop();
}
double Spawn::step(double dt) {
    Node* target = target_;
    unsigned run = runCount();
    elapsed_ += dt;
    for (auto& a : actions_) {
        if (a->isDone()) continue;
        a->step(dt);
        if (interrupted(target, run)) return 0;
        if (a->isDone()) a->stop();
    }
    // Asks isDone() again after stop(), so a part's stop() must not reset its finished state. An
    // empty spawn is done on its first step, while one holding a RepeatForever is never done.
    bool all = std::all_of(actions_.begin(), actions_.end(), [](auto& a) { return a->isDone(); });
    if (!all) return 0;
    done_ = true;
    // With a longest part of 1 second and 1.1 elapsed, 0.1 is left for whatever follows.
    double over = elapsed_ - duration_;
    return over > 0 ? over : 0;
}

RefPtr<Repeat> Repeat::create(RefPtr<Action> inner, unsigned times) {
    return make<Repeat>(inner.get(), times);
}
Repeat::Repeat(Action* inner, unsigned times)
    : inner_(adopt(RefPtr<Action>(inner), this)), times_(times) {}
Repeat::~Repeat() {
    disown(inner_, this);
}
void Repeat::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    count_ = 0;
    innerStarted_ = false;
}
void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    Action::stop();
}
double Repeat::step(double dt) {
    Node* target = target_;
    unsigned run = runCount();
    while (count_ < times_) {
        if (!innerStarted_) {
            // Each round starts afresh from the node's current state: a MoveBy of 10 repeated
            // three times moves 30, while a MoveTo has nowhere left to go after the first round.
            inner_->startWithTarget(target);
            innerStarted_ = true;
        }
        // Time left over goes into the next round, so rounds don't drift: a 0.4 second action
        // given a step of 0.5 is 0.1 into its second round. With zero times the loop is skipped
        // and dt is returned whole.
        dt = inner_->step(dt);
        if (interrupted(target, run)) return 0;
        if (!inner_->isDone()) return 0;
        inner_->stop();
        innerStarted_ = false;
        ++count_;
    }
    return dt;
}

RefPtr<RepeatForever> RepeatForever::create(RefPtr<Action> inner) {
    return make<RepeatForever>(inner.get());
}
RepeatForever::RepeatForever(Action* inner) : inner_(adopt(RefPtr<Action>(inner), this)) {}
RepeatForever::~RepeatForever() {
    disown(inner_, this);
}
void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    innerStarted_ = false;
}
void RepeatForever::stop() {
    if (innerStarted_) inner_->stop();
    Action::stop();
}
double RepeatForever::step(double dt) {
    Node* target = target_;
    unsigned run = runCount();
    // A zero-length inner action runs once per frame instead of spinning.
    bool zero = inner_->getDuration() <= 0;
    // Bounds the rounds in one step when the inner action is very short for the frame; time still
    // left after 1000 rounds is dropped.
    for (int guard = 0; guard < 1000; ++guard) {
        if (!innerStarted_) {
            inner_->startWithTarget(target);
            innerStarted_ = true;
        }
        dt = inner_->step(dt);
        if (interrupted(target, run)) return 0;
        if (!inner_->isDone()) return 0;
        inner_->stop();
        innerStarted_ = false;
        // With the step used up, the next round starts on the next step.
        if (zero || dt <= 0) return 0;
    }
    return 0;
}

// --- frame animation ------------------------------------------------------------------------

RefPtr<Animation> Animation::create(std::vector<RefPtr<SpriteFrame>> frames, float delay) {
    return make<Animation>(std::move(frames), delay);
}

RefPtr<Animate> Animate::create(RefPtr<Animation> a) {
    return make<Animate>(a.get());
}
void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // No frame has this index, so the first update sets a picture even when it is frame 0.
    shown_ = -1;
    auto* sprite = dynamic_cast<Sprite*>(t);
    // On a target that is not a Sprite the action only lets its time pass.
    original_ = sprite ? sprite->getDisplayFrame() : nullptr;
}
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->frames();
    if (!sprite || frames.empty()) return;
    // Frame i shows during [i * delay, (i + 1) * delay).
    int n = int(frames.size());
    // The small addend keeps rounding just below a boundary from holding the previous frame. With
    // four frames t = 0.5 gives frame 2, and t = 1 gives 4, which is cut to the last frame, 3.
    int i = std::min(n - 1, int(std::floor(double(t) * n + 1e-4)));
    if (i < 0) i = 0;
    if (i != shown_) {
        shown_ = i;
        // A null entry leaves the previous picture up for its share of the time.
        if (frames[size_t(i)]) sprite->setSpriteFrame(frames[size_t(i)].get());
    }
}
void Animate::stop() {
    // Applies to an animation cut short as well as to one that ran to its end.
    if (animation_->getRestoreOriginalFrame() && original_ && target_) {
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setSpriteFrame(original_.get());
    }
    ActionInterval::stop();
}

// --- copies ---------------------------------------------------------------------------------

namespace {
template <typename A>
RefPtr<Action> withTagOf(const Action& from, RefPtr<A> copy) {
    copy->setTag(from.getTag());
    return copy;
}
// Parts are cloned rather than shared, as shared ones still belong to the source and adopt() would
// clone and log each of them.
std::vector<RefPtr<Action>> cloneAll(const std::vector<RefPtr<Action>>& actions) {
    std::vector<RefPtr<Action>> out;
    out.reserve(actions.size());
    for (const auto& a : actions) out.push_back(a->clone());
    return out;
}
}  // namespace
RefPtr<Action> MoveTo::clone() const {
    return withTagOf(*this, make<MoveTo>(duration_, to_));
}
RefPtr<Action> MoveBy::clone() const {
    return withTagOf(*this, make<MoveBy>(duration_, delta_));
}
RefPtr<Action> ScaleTo::clone() const {
    return withTagOf(*this, make<ScaleTo>(duration_, toX_, toY_));
}
RefPtr<Action> RotateTo::clone() const {
    return withTagOf(*this, make<RotateTo>(duration_, to_));
}
RefPtr<Action> RotateBy::clone() const {
    return withTagOf(*this, make<RotateBy>(duration_, delta_));
}
RefPtr<Action> BezierBy::clone() const {
    return withTagOf(*this, make<BezierBy>(duration_, config_));
}
RefPtr<Action> BezierTo::clone() const {
    // Passes absolute_, because config_ holds offsets once the action has started and they would
    // be made relative a second time.
    return withTagOf(*this, make<BezierTo>(duration_, absolute_));
}
RefPtr<Action> FadeTo::clone() const {
    return withTagOf(*this, make<FadeTo>(duration_, to_));
}
RefPtr<Action> Blink::clone() const {
    return withTagOf(*this, make<Blink>(duration_, times_));
}
RefPtr<Action> EaseElasticOut::clone() const {
    // Held in a local because the constructor receives a raw pointer and takes its own reference.
    auto inner = inner_->clone();
    return withTagOf(*this,
                     make<EaseElasticOut>(static_cast<ActionInterval*>(inner.get()), period_));
}
RefPtr<Action> DelayTime::clone() const {
    return withTagOf(*this, make<DelayTime>(duration_));
}
RefPtr<Action> CallFunc::clone() const {
    return withTagOf(*this, make<CallFunc>(fn_));
}
RefPtr<Action> Sequence::clone() const {
    return withTagOf(*this, make<Sequence>(cloneAll(actions_)));
}
RefPtr<Action> Spawn::clone() const {
    return withTagOf(*this, make<Spawn>(cloneAll(actions_)));
}
RefPtr<Action> Repeat::clone() const {
    return withTagOf(*this, make<Repeat>(inner_->clone().get(), times_));
}
RefPtr<Action> RepeatForever::clone() const {
    return withTagOf(*this, make<RepeatForever>(inner_->clone().get()));
}
RefPtr<Action> Animate::clone() const {
    // The copy shares the Animation, so a later change to its restore flag affects both.
    return withTagOf(*this, make<Animate>(animation_.get()));
}

}  // namespace px
