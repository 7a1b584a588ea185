/*
 * Draws a scene tree offscreen and hands back its pixels or writes them to a PNG. writeScreenshot
 * calls renderScene, which makes a temporary target, runs one renderer frame into it and copies
 * the pixels out before the target is destroyed. Failures travel up through the bool results and
 * the optional error string.
 */
#include "engine/render/screenshot.h"

#include "engine/core/node.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/offscreen_target.h"
#include "engine/render/png_io.h"

namespace px {

FrameSetup fixedHeightFrame(int width, int height, Color4B clearColor) {
    FrameSetup s;
    // A 640 x 1280 target sees 1280 * 640 / 1280 = 640 design units across. A height of zero gives
    // width 0 rather than a division by zero.
    float visibleWidth = height > 0 ? kDesignHeight * float(width) / float(height) : 0;
    s.visibleDesign = Rect(0, 0, visibleWidth, kDesignHeight);
    s.targetWidth = width;
    s.targetHeight = height;
    s.viewportX = 0;
    s.viewportY = 0;
    s.viewportWidth = width;
    s.viewportHeight = height;
    s.clearColor = clearColor;
    return s;
}

bool renderScene(GlesRenderer& renderer, Node& scene, int width, int height,
                 std::vector<uint8_t>& rgba, std::string* error, Color4B clearColor) {
    if (!renderer.ok()) {
        if (error) *error = "screenshot: " + renderer.error();
        return false;
    }
    OffscreenTarget target(width, height);
    if (!target.ok()) {
        if (error) *error = "screenshot: " + target.error();
        return false;
    }
    // Binding comes before beginFrame, which draws into whatever is bound at that time; reading
    // waits for endFrame, since batched quads may still be pending before it.
    target.bind();
    renderer.beginFrame(fixedHeightFrame(width, height, clearColor));
    scene.visit(renderer, Affine::identity(), 255);
    renderer.endFrame();
    rgba = target.readPixels();
    target.unbind();
    return true;
}

bool writeScreenshot(GlesRenderer& renderer, Node& scene, int width, int height,
                     const std::string& pngPath, std::string* error, Color4B clearColor) {
    std::vector<uint8_t> rgba;
    if (!renderScene(renderer, scene, width, height, rgba, error, clearColor)) return false;
    return writePng(pngPath, width, height, rgba, error);
}

}  // namespace px
