// The media part of the asset generator: sounds, music, voice lines, videos and fonts.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/assets/progress.h"

namespace assets {

// Writes every sound, music, voice line, video and font of the pack under `root`, and the host's
// own files ("intro.mp4", "chinese.mp3", "english.mp3") under `hostDir`. Reads
// root/res/game_card/image/cardList.plist (written before this is called) for the cards' names and
// voice files; if it is absent, logs a clear error and skips card voices.
// Needs espeak-ng, lame and ffmpeg on PATH; a missing tool is logged per file, not fatal.
// Cost: a few seconds of CPU, spread over all cores; outputs whose inputs are unchanged are kept
// (see root/.media-stamps) and cost only a hash of their bytes.
void generateMedia(const std::filesystem::path& root, const std::filesystem::path& hostDir,
                   Progress& progress);

// Appends one plain line per problem ("<path>: <what is wrong>", path relative to root) for sound,
// video and font files under root that are missing, empty or do not decode; fonts are also checked
// for the characters of the card names in cardList.plist.
void checkMedia(const std::filesystem::path& root, std::vector<std::string>& problems);

namespace media {

struct Options {
    // When set, only the files whose path it accepts are made: paths relative to the asset root
    // ("res/public/audio/a7back.mp3"), and for the host's files their name ("intro.mp4").
    std::function<bool(const std::string& path)> only;
    unsigned threads = 0;  // 0: one per core this process may use
};

struct Report {
    int made = 0;                     // files written
    int kept = 0;                     // files already up to date
    std::vector<std::string> errors;  // "<path>: <what went wrong>", also logged to stderr
};

// generateMedia with options; returns what happened.
Report generate(const std::filesystem::path& root, const std::filesystem::path& hostDir,
                Progress& progress, const Options& options);

}  // namespace media

}  // namespace assets
