// The engine's actions: movement, scale, rotation, Bezier paths, fades, blink, easing,
// delays, closures, sequences, spawns, repeats and frame animation.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/geometry.h"
#include "engine/core/texture.h"

namespace px {

class MoveTo : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<MoveTo> create(float duration, Vec2 to);
    MoveTo(float d, Vec2 to) : ActionInterval(d), to_(to) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;

  private:
    Vec2 from_, to_;
};

// Relative move. Several relative actions on one node add up.
class MoveBy : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    MoveBy(float d, Vec2 delta) : ActionInterval(d), delta_(delta) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;

  private:
    Vec2 delta_;
    float last_ = 0;
};

class ScaleTo : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<ScaleTo> create(float duration, float s);
    static RefPtr<ScaleTo> create(float duration, float sx, float sy);
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;

  private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Degrees, clockwise; interpolates straight from the current angle to the target.
class RotateTo : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<RotateTo> create(float duration, float degrees);
    RotateTo(float d, float deg) : ActionInterval(d), to_(deg) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;

  private:
    float from_ = 0, to_;
};

class RotateBy : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<RotateBy> create(float duration, float degrees);
    RotateBy(float d, float deg) : ActionInterval(d), delta_(deg) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;

  private:
    float delta_;
    float last_ = 0;
};

// Cubic Bezier path from the node's position: two control points and an end point.
struct BezierConfig {
    Vec2 control1, control2, end;
};

// Relative: the points are offsets from where the node starts.
class BezierBy : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<BezierBy> create(float duration, const BezierConfig& c);
    BezierBy(float d, const BezierConfig& c) : ActionInterval(d), config_(c) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;

  protected:
    BezierConfig config_;
    Vec2 last_;
};

// Absolute: the points are in the parent's space.
class BezierTo : public BezierBy {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<BezierTo> create(float duration, const BezierConfig& c);
    BezierTo(float d, const BezierConfig& c) : BezierBy(d, c), absolute_(c) {}
    void startWithTarget(Node* t) override;

  private:
    BezierConfig absolute_;
};

class FadeTo : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    FadeTo(float d, uint8_t o) : ActionInterval(d), to_(o) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;

  private:
    uint8_t from_ = 255, to_;
};

// Fades from the current opacity to fully opaque / fully transparent.
struct FadeIn {
    static RefPtr<FadeTo> create(float duration) { return FadeTo::create(duration, 255); }
};
struct FadeOut {
    static RefPtr<FadeTo> create(float duration) { return FadeTo::create(duration, 0); }
};

// Toggles visibility `times` times over the duration; restores visibility at the end.
class Blink : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<Blink> create(float duration, int times);
    Blink(float d, int times) : ActionInterval(d), times_(times) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;

  private:
    int times_;
    bool originalVisible_ = true;
};

// Elastic ease-out of another interval action (the value overshoots and settles).
class EaseElasticOut : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<EaseElasticOut> create(RefPtr<ActionInterval> inner, float period = 0.3f);
    EaseElasticOut(ActionInterval* inner, float period);
    ~EaseElasticOut() override;
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    static float ease(float t, float period);

  private:
    RefPtr<ActionInterval> inner_;
    float period_;
};

class DelayTime : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<DelayTime> create(float duration);
    explicit DelayTime(float d) : ActionInterval(d) {}
    void update(float) override {}
};

class CallFunc : public ActionInstant {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<CallFunc> create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void execute() override;

  private:
    std::function<void()> fn_;
};

// The composites below take their parts for themselves: a part that already belongs to
// another composite, or runs on a node, would be stepped on two nodes at once and leave one
// where it stands, so such a part is replaced by a clone() of it (with one log line).

// Runs its actions one after the other; the time left by one goes to the next.
class Sequence : public Action {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<Sequence> create(std::vector<RefPtr<Action>> actions);
    template <typename... A>
    requires(std::is_convertible_v<A, RefPtr<Action>>&&...) static RefPtr<Sequence> create(
        A&&... actions) {
        return create(std::vector<RefPtr<Action>>{RefPtr<Action>(actions)...});
    }
    explicit Sequence(std::vector<RefPtr<Action>> actions);
    ~Sequence() override;
    void startWithTarget(Node* t) override;
    void stop() override;
    double step(double dt) override;
    bool isDone() const override { return index_ >= actions_.size(); }
    float getDuration() const override { return duration_; }

  private:
    std::vector<RefPtr<Action>> actions_;
    size_t index_ = 0;
    bool currentStarted_ = false;
    float duration_ = 0;
};

// Runs its actions together; done when the longest is done.
class Spawn : public Action {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<Spawn> create(std::vector<RefPtr<Action>> actions);
    template <typename... A>
    requires(std::is_convertible_v<A, RefPtr<Action>>&&...) static RefPtr<Spawn> create(
        A&&... actions) {
        return create(std::vector<RefPtr<Action>>{RefPtr<Action>(actions)...});
    }
    explicit Spawn(std::vector<RefPtr<Action>> actions);
    ~Spawn() override;
    void startWithTarget(Node* t) override;
    void stop() override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    float getDuration() const override { return duration_; }

  private:
    std::vector<RefPtr<Action>> actions_;
    double elapsed_ = 0;
    float duration_ = 0;
    bool done_ = false;
};

// Runs an action n times in a row.
class Repeat : public Action {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<Repeat> create(RefPtr<Action> inner, unsigned times);
    Repeat(Action* inner, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* t) override;
    void stop() override;
    double step(double dt) override;
    bool isDone() const override { return count_ >= times_; }
    float getDuration() const override { return inner_->getDuration() * float(times_); }

  private:
    RefPtr<Action> inner_;
    unsigned times_;
    unsigned count_ = 0;
    bool innerStarted_ = false;
};

class RepeatForever : public Action {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<RepeatForever> create(RefPtr<Action> inner);
    explicit RepeatForever(Action* inner);
    ~RepeatForever() override;
    void startWithTarget(Node* t) override;
    void stop() override;
    double step(double dt) override;
    bool isDone() const override { return false; }
    float getDuration() const override { return 0; }

  private:
    RefPtr<Action> inner_;
    bool innerStarted_ = false;
};

// A flip-book: frames shown one after the other, each for delayPerUnit seconds.
class Animation : public Ref {
  public:
    static RefPtr<Animation> create(std::vector<RefPtr<SpriteFrame>> frames, float delayPerUnit);
    Animation(std::vector<RefPtr<SpriteFrame>> f, float d) : frames_(std::move(f)), delay_(d) {}
    const std::vector<RefPtr<SpriteFrame>>& frames() const { return frames_; }
    float getDelayPerUnit() const { return delay_; }
    float getDuration() const { return delay_ * float(frames_.size()); }
    // Whether the sprite shows its earlier picture again when the animation ends.
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }

  private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_;
    bool restore_ = false;
};

// Plays an Animation on a Sprite target.
class Animate : public ActionInterval {
  public:
    RefPtr<Action> clone() const override;
    static RefPtr<Animate> create(RefPtr<Animation> animation);
    explicit Animate(Animation* a) : ActionInterval(a->getDuration()), animation_(a) {}
    void startWithTarget(Node* t) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return animation_.get(); }

  private:
    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    int shown_ = -1;
};

}  // namespace px
