// The monkey: seeded random play of the whole game through a desktop session (taps on what is
// shown, drags, several fingers, the back key, background and foreground, the host's notices,
// scenes opened by name), with a watchdog that calls a frame unfinished after 5 s of wall time
// a hang. Every event is written to a replay file as it is made, so a crash, a hang or a failed
// check leaves the seed and a script that replays the run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

struct MonkeyEvent {
    std::string op;  // tap, press, move, release, key-back, background, foreground, movie-end,
                     // share-complete, close, open, frames
    int finger = 0;
    float x = 0, y = 0;
    int n = 0;          // frames to run, or the scene's argument (-1: none)
    std::string scene;  // for open
};

// One line of a replay script, and back (false for a line that is no event).
std::string formatEvent(const MonkeyEvent& e);
bool parseEvent(const std::string& line, MonkeyEvent& e);

struct MonkeyOptions {
    std::string assets;   // the generated pack
    std::string dataDir;  // store and analytics (kept between closes: a new start reads it)
    uint64_t seed = 1;
    long events = 1000;
    std::string replayFile;  // where the events are written as they are made
};

struct MonkeyResult {
    long events = 0;
    long frames = 0;
    long relaunches = 0;                  // closes followed by a new start on the same data
    std::vector<std::string> scenesSeen;  // in the order first seen
    std::string failure;                  // empty when every check held
};

// Plays `events` random events (or, when `replay` is not empty, exactly those).
MonkeyResult runMonkey(const MonkeyOptions& options, const std::vector<MonkeyEvent>& replay = {});

}  // namespace reliability
