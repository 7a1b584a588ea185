// Headless GL for tests: one EGL surfaceless context per test process, a renderer, and frames
// drawn into an offscreen target and read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/offscreen_target.h"

namespace px::test {

// Pixels read back from a target. at(x, y) counts y from the bottom row, as design space does,
// so with a 1:1 mapping pixel (x, y) covers the design square (x..x+1, y..y+1).
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom

    Color4B at(int x, int y) const {
        size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    // Pixels that differ from c.
    int countOther(Color4B c) const {
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            if (rgba[i] != c.r || rgba[i + 1] != c.g || rgba[i + 2] != c.b || rgba[i + 3] != c.a)
                ++n;
        }
        return n;
    }
};

inline std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// Colours within tolerance per channel (blending rounds differently across drivers).
inline ::testing::AssertionResult near(Color4B actual, Color4B expected, int tolerance = 0) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(actual.r, expected.r) <= tolerance && d(actual.g, expected.g) <= tolerance &&
        d(actual.b, expected.b) <= tolerance && d(actual.a, expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << str(actual) << ", expected " << str(expected) << " +-" << tolerance;
}

// A frame setup whose design rectangle maps 1:1 onto a width x height target.
inline FrameSetup pixelFrame(int width, int height, Color4B clear = {0, 0, 0, 255}) {
    FrameSetup s;
    s.visibleDesign = Rect(0, 0, float(width), float(height));
    s.targetWidth = width;
    s.targetHeight = height;
    s.viewportWidth = width;
    s.viewportHeight = height;
    s.clearColor = clear;
    return s;
}

// An axis-aligned quad in design space; uvs cover the whole texture, v = 0 at the top.
inline Quad rectQuad(float x, float y, float w, float h, Color4B color,
                     const Texture* texture = nullptr, BlendMode blend = BlendMode::Alpha) {
    Quad q;
    q.pos[0] = {x, y};
    q.pos[1] = {x + w, y};
    q.pos[2] = {x, y + h};
    q.pos[3] = {x + w, y + h};
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {0, 0};
    q.uv[3] = {1, 0};
    q.color = color;
    q.texture = texture;
    q.blend = blend;
    return q;
}

class GlTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!context()) context() = EglSurfacelessContext::create(&contextError());
    }

    void SetUp() override {
        if (!context()) GTEST_SKIP() << "headless GL unavailable: " << contextError();
        ASSERT_TRUE(context()->makeCurrent());
        renderer = std::make_unique<GlesRenderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
    }

    void TearDown() override { renderer.reset(); }

    // Draws one frame with `setup` into a fresh target of its size and reads it back.
    Frame render(const FrameSetup& setup, const std::function<void(Renderer&)>& draw) {
        OffscreenTarget target(setup.targetWidth, setup.targetHeight);
        EXPECT_TRUE(target.ok()) << target.error();
        target.bind();
        renderer->beginFrame(setup);
        draw(*renderer);
        renderer->endFrame();
        Frame f{setup.targetWidth, setup.targetHeight, target.readPixels()};
        target.unbind();
        return f;
    }

    static std::unique_ptr<EglSurfacelessContext>& context() {
        static std::unique_ptr<EglSurfacelessContext> c;
        return c;
    }
    static std::string& contextError() {
        static std::string e;
        return e;
    }

    std::unique_ptr<GlesRenderer> renderer;
};

}  // namespace px::test
