// Finds the file behind an asset path for the sound and video players.
#pragma once
#include <string>

namespace px {

// Turns an asset path into a readable, non-empty regular file. On failure returns false and
// sets `reason` ("file not found", "empty file", a refused path...); never logs.
bool findMediaFile(const std::string& assetPath, std::string& file, std::string& reason);

// Whether an MPEG audio file (an mp3) is cut short: its last frame runs past the end of the
// file, or its first frame's frame-count header ("Xing"/"Info") names more bytes than there
// are. Returns the reason, or "" for a whole file or one that is not MPEG audio. The decoders
// play such a file up to the cut without a word. Reads the whole file.
std::string mp3CutShort(const std::string& file);

}  // namespace px
