// Rendering a scene into a picture of any size, mapped as the screen maps it.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/renderer.h"

namespace px {

class GlesRenderer;
class Node;

// Design height that always fills the target's height.
constexpr float kDesignHeight = 1280;

// The frame mapping of a width x height target under the fixed-height policy: the visible
// design rectangle is (0, 0, 1280 * width / height, 1280) and fills the whole target.
FrameSetup fixedHeightFrame(int width, int height, Color4B clearColor = {0, 0, 0, 255});

// Draws the scene (its whole tree) into an offscreen target of width x height and returns the
// pixels, rows top to bottom. Needs the renderer's context to be current. Returns false with
// the reason in *error.
bool renderScene(GlesRenderer& renderer, Node& scene, int width, int height,
                 std::vector<uint8_t>& rgba, std::string* error = nullptr,
                 Color4B clearColor = {0, 0, 0, 255});

// renderScene, then the pixels written to a PNG file.
bool writeScreenshot(GlesRenderer& renderer, Node& scene, int width, int height,
                     const std::string& pngPath, std::string* error = nullptr,
                     Color4B clearColor = {0, 0, 0, 255});

}  // namespace px
