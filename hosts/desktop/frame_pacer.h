// Real time into the game's fixed frames, for the window's loop.
#pragma once
#include <algorithm>

#include "hosts/desktop/session.h"

namespace pebblox {

// A frame that came a little late is caught up (kMaxCatchUp steps at most); after a stall the
// game takes one step and drops the time it lost, so a hitch shows as one slow frame and
// never as a jump of several steps at once.
inline constexpr int kMaxCatchUp = 2;

// The steps for `dt` seconds more of real time, `pending` carrying what is not stepped yet.
inline int framesDue(float& pending, float dt) {
    constexpr float frame = Session::kFrame;
    pending += std::max(0.0f, std::min(dt, 0.1f));
    if (pending >= frame * (float(kMaxCatchUp) + 0.5f)) {
        pending = 0;  // a stall: one step, the lost time is not made up
        return 1;
    }
    int steps = 0;
    while (pending >= frame * 0.999f && steps < kMaxCatchUp) {
        pending -= frame;
        ++steps;
    }
    return steps;
}

}  // namespace pebblox
