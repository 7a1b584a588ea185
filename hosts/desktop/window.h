#pragma once
#include "hosts/desktop/options.h"

namespace pebblox {
// Exit status when no display can show the window (scripts/run.sh then runs the demo).
inline constexpr int kNoDisplayStatus = 3;
// Sets up malloc for a process that decodes pictures and draws them with a GL driver: called
// before any thread starts by the window and by probes that measure it.
void setUpAllocatorForDrawing();
// Plays the game in an SDL2 window with sound. Returns the exit status.
int runWindow(const Options& options);
}  // namespace pebblox
