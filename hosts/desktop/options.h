// Command-line options of the desktop program.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "hosts/desktop/start_scene.h"

namespace pebblox {

struct Options {
    bool help = false;
    bool headless = false;
    bool demo = false;
    bool serve = false;  // headless: answer the automation protocol on stdin/stdout
    bool fullscreen = false;
    bool kiosk = false;  // full screen; leaving the window asks the grown-ups' question
    int width = 1440;
    int height = 960;
    std::string script;   // headless session script
    std::string shots;    // folder for screenshots
    std::string trace;    // JSON-lines trace file
    std::string record;   // window mode: write the input as a script
    std::string dataDir;  // persistent store and analytics
    std::string assets;   // asset pack
    std::string hostDir;  // the host's own files (intro movie, its sounds)
    std::optional<int64_t> clock;
    std::optional<uint64_t> seed;
    // The scene that starts after the intro movie in place of the title.
    std::optional<StartScene> start;
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line; empty when the command line is good
};

ParsedOptions parseOptions(int argc, const char* const* argv);
const char* usageText();
// $XDG_DATA_HOME/pebblox or ~/.local/share/pebblox.
std::string defaultDataDir();

}  // namespace pebblox
