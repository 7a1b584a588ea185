// Base classes of timed actions. Concrete actions live in engine/actions.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include "engine/core/ref.h"

namespace px {

class Node;

// An action changes its target node over time. Actions are stepped by their node with the
// frame's dt and report the part of dt left over once they complete, so that a sequence hands
// the remainder to its next step and timings stay exact on a stepped clock.
class Action : public Ref {
  public:
    static constexpr double kEpsilon = 1e-6;

    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once when the action is removed from its node (done or stopped).
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds; returns the time left over after completion (0 while running).
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    virtual float getDuration() const = 0;
    // A fresh copy with the same settings and tag, not started: one action object runs on one
    // node at a time, so a move meant for several nodes is cloned for each. Composites clone
    // their parts; closures and frame lists are shared.
    virtual RefPtr<Action> clone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    // Set by the node when the action is stopped or removed; a stopped action never steps again.
    bool isStopped() const { return stopped_; }
    void markStopped() { stopped_ = true; }
    // Set by the node when it runs the action (again): a finished action may be run anew.
    void markRunning() {
        stopped_ = false;
        ++runs_;
    }
    // How many times the action was run; a composite compares it around each inner step to
    // see whether a closure stopped or restarted it meanwhile.
    unsigned runCount() const { return runs_; }
    // Set while an action run during a walk waits for the walk's end to join its node's list
    // (engine/core/walk.h); a joining action does not step yet.
    bool isJoining() const { return joining_; }
    void setJoining(bool j) { joining_ = j; }
    // The composite (sequence, spawn, repeat, ease) this action is a part of, if any; a part
    // belongs to one composite, which steps it on its own node (engine/actions).
    const Action* owner() const { return owner_; }
    void setOwner(const Action* o) { owner_ = o; }

  protected:
    // Whether a closure inside the last inner step stopped this action, moved it to another
    // node or ran it anew; the step must then return at once.
    bool interrupted(Node* target, unsigned run) const {
        return stopped_ || target_ != target || runs_ != run;
    }
    Node* target_ = nullptr;

  private:
    int tag_ = -1;
    bool stopped_ = false;
    bool joining_ = false;
    unsigned runs_ = 0;
    const Action* owner_ = nullptr;
};

// An action with a fixed duration, driven through update(t) with t in [0, 1].
class ActionInterval : public Action {
  public:
    // A negative or NaN duration (0 / 0 from a game's arithmetic) acts at once.
    explicit ActionInterval(float duration) : duration_(duration > 0 ? duration : 0) {}
    void startWithTarget(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    float getDuration() const override { return duration_; }
    // Applies the state at progress t (0 at the start, 1 at the end).
    virtual void update(float t) = 0;
    double elapsed() const { return elapsed_; }

  protected:
    float duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

// An action that happens at once: update(1) on its first step.
class ActionInstant : public Action {
  public:
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        done_ = false;
    }
    double step(double dt) override {
        if (!done_) {
            done_ = true;
            execute();
        }
        return dt;
    }
    bool isDone() const override { return done_; }
    float getDuration() const override { return 0; }
    virtual void execute() = 0;

  private:
    bool done_ = false;
};

}  // namespace px
