// Pictures of the pack's sounds, for people who would rather look than read: pages of
// spectrograms (drawn by sox) of every music loop, effect and video jingle, each named and with
// its length.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assets::media {

// Writes "sounds-01.png", ... into `outDir` from the sounds under `packRoot`, replacing old
// pages. A sound that cannot be decoded or drawn is one line in `errors`.
void writeSoundSheet(const std::filesystem::path& packRoot, const std::filesystem::path& outDir,
                     std::vector<std::string>& errors);

}  // namespace assets::media
