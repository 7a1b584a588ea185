#pragma once
#include "hosts/desktop/options.h"

namespace pebblox {
// Exit status when no display can show the window (scripts/run.sh then runs the demo).
inline constexpr int kNoDisplayStatus = 3;
// Plays the game in an SDL2 window with sound. Returns the exit status.
int runWindow(const Options& options);
}  // namespace pebblox
