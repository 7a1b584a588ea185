// Writing RGBA8 PNG files, for screenshots and test images (reading is engine/resources/image.h).
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace px {

// Writes rows top to bottom of width * height RGBA8 pixels. The file depends only on the
// pixels (no time or text chunks). Returns false with the reason in *error.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

}  // namespace px
