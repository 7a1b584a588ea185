// Finds the file behind an asset path for the sound and video players.
#pragma once
#include <string>

namespace px {

// Turns an asset path into a readable, non-empty regular file. On failure returns false and
// sets `reason` ("file not found", "empty file", a refused path...); never logs.
bool findMediaFile(const std::string& assetPath, std::string& file, std::string& reason);

}  // namespace px
