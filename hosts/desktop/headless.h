#pragma once
#include <string>
#include <vector>

#include "hosts/desktop/options.h"

namespace pebblox {
// Runs the game with no window and no sound device on the stepped clock. Returns the exit
// status: 0 done, 1 a failed expectation or a runtime error, 2 a bad script.
int runHeadless(const Options& options);
// The demo visit that ships with the program.
const char* demoScript();
// Writes a contact sheet (a grid of the pictures with their names) as PNG pages.
bool writeContactSheet(const std::string& dir, const std::vector<std::string>& names,
                       const std::string& fontFile, std::string& error);
}  // namespace pebblox
