/*
 * Turns accumulated dt into progress for update(), ending on exactly 1.
 */
#include "engine/core/action.h"

namespace px {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

double ActionInterval::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // A zero duration finishes here, so the division below never sees it.
    if (duration_ <= 0 || elapsed_ + kEpsilon >= duration_) {
        update(1.0f);
        done_ = true;
        // Negative when the epsilon completes it early: 0.9999995 of 1 s returns 0.
        double over = elapsed_ - duration_;
        return over > 0 ? over : 0;
    }
    update(float(elapsed_ / duration_));
    return 0;
}

}  // namespace px
