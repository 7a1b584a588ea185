#pragma once
#include "hosts/desktop/options.h"

namespace pebblox {
// Plays the game in an SDL2 window with sound. Returns the exit status.
int runWindow(const Options& options);
}  // namespace pebblox
