// The GLES renderer drawing quads submitted directly: clearing, mapping, blending, batching
// and texture uploads, checked on pixels read back from an offscreen target.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/core/texture.h"
#include "tests/engine/render/gl_test_support.h"

namespace px::test {
namespace {

using RendererTest = GlTest;

TEST_F(RendererTest, ClearColourFillsTheWholeTarget) {
    // The last colour has alpha 0: the clear must store alpha as given, not force it opaque.
    const Color4B colours[] = {
        {0, 0, 0, 255}, {255, 255, 255, 255}, {12, 200, 99, 255}, {40, 80, 120, 0}};
    for (Color4B c : colours) {
        Frame f = render(pixelFrame(17, 9, c), [](Renderer&) {});
        EXPECT_EQ(f.countOther(c), 0) << "clear " << str(c);
        // Pixel (16, 8) is the top right corner of the 17 x 9 target.
        EXPECT_TRUE(near(f.at(16, 8), c));
    }
    // Clearing does not count as a draw call.
    EXPECT_EQ(renderer->drawCallsLastFrame(), 0);
}

TEST_F(RendererTest, SolidQuadCoversExactlyItsRectangle) {
    Frame f = render(pixelFrame(64, 64), [](Renderer& r) {
        r.submit(rectQuad(16, 8, 32, 24, {255, 0, 0, 255}));
    });
    const Color4B red{255, 0, 0, 255}, black{0, 0, 0, 255};
    // The probes sit on both sides of each edge. The quad covers x 16 to 47 and y 8 to 31, so 15,
    // 48, 7 and 32 are the first pixels outside it.
    struct Probe {
        int x, y;
        Color4B expected;
    } probes[] = {{16, 8, red},    {47, 31, red},  {30, 20, red},  {15, 8, black},
                  {48, 20, black}, {30, 7, black}, {30, 32, black}};
    for (const auto& p : probes) EXPECT_TRUE(near(f.at(p.x, p.y), p.expected)) << p.x << "," << p.y;
    // The count of 768 catches a stray or missing pixel that the probes do not touch.
    EXPECT_EQ(f.countOther(black), 32 * 24);
}

TEST_F(RendererTest, VisibleDesignRectangleMapsOntoTheViewport) {
    // Design (100, 50)..(132, 66) shown in a 64 x 32 viewport at (16, 8) of an 96 x 48 target:
    // two pixels per design unit, bars of the clear colour around the viewport.
    FrameSetup s = pixelFrame(96, 48, {0, 0, 255, 255});
    s.visibleDesign = Rect(100, 50, 32, 16);
    s.viewportX = 16;
    s.viewportY = 8;
    s.viewportWidth = 64;
    s.viewportHeight = 32;
    Frame f = render(s, [](Renderer& r) {
        // Larger than the visible rectangle: everything inside the viewport is covered.
        r.submit(rectQuad(0, 0, 1000, 1000, {0, 255, 0, 255}));
        // One design unit square at design (110, 60) -> pixels (36..38, 28..30).
        r.submit(rectQuad(110, 60, 1, 1, {255, 0, 0, 255}));
    });
    const Color4B blue{0, 0, 255, 255}, green{0, 255, 0, 255}, red{255, 0, 0, 255};
    // The viewport spans pixels 16 to 79 across and 8 to 39 up. These four lie one pixel outside
    // its left, right, bottom and top edges, so they also show that the oversized green quad is
    // cut off there.
    EXPECT_TRUE(near(f.at(15, 20), blue));
    EXPECT_TRUE(near(f.at(80, 20), blue));
    EXPECT_TRUE(near(f.at(40, 7), blue));
    EXPECT_TRUE(near(f.at(40, 40), blue));
    EXPECT_TRUE(near(f.at(16, 8), green));
    EXPECT_TRUE(near(f.at(79, 39), green));
    // Design 110 maps to 16 + (110 - 100) * 2 = 36, and design 60 to 8 + (60 - 50) * 2 = 28. The
    // unit square fills two pixels each way, so 35 and 38 are green again.
    EXPECT_TRUE(near(f.at(36, 28), red));
    EXPECT_TRUE(near(f.at(37, 29), red));
    EXPECT_TRUE(near(f.at(35, 28), green));
    EXPECT_TRUE(near(f.at(38, 30), green));
    EXPECT_EQ(f.countOther(blue), 64 * 32);
}

TEST_F(RendererTest, TexturePixelsLandUprightIncludingNonPowerOfTwoSizes) {
    // A 3 x 5 texture with a different colour in every texel, drawn one texel per pixel.
    const int w = 3, h = 5;
    std::vector<uint8_t> px(w * h * 4);
    auto texel = [](int x, int row) {
        // Red depends on the column (40, 110, 180), green and blue on the row (20 to 200 and 200
        // down to 80), so a mirrored, flipped or skewed image gives wrong colours. All values fit
        // in a byte.
        return Color4B{uint8_t(40 + 70 * x), uint8_t(20 + 45 * row), uint8_t(200 - 30 * row), 255};
    };
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            Color4B c = texel(x, row);
            // Texels are stored row by row from the top, four bytes each, with no padding after
            // the 12 bytes of a row.
            uint8_t* p = &px[(row * w + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    auto tex = make<Texture>(w, h, px, "npot");
    Frame f = render(pixelFrame(8, 8), [&](Renderer& r) {
        // A white quad leaves the texel colours unchanged.
        r.submit(rectQuad(2, 1, w, h, {255, 255, 255, 255}, tex.get()));
    });
    // Texture row 0 is the top row: design y = 1 + (h - 1 - row).
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            EXPECT_TRUE(near(f.at(2 + x, 1 + (h - 1 - row)), texel(x, row), 1))
                << "texel " << x << "," << row;
        }
    }
}

TEST_F(RendererTest, VertexColourMultipliesTheTexel) {
    auto tex = Texture::solid(4, 4, {200, 100, 50, 255});
    Frame f = render(pixelFrame(8, 8), [&](Renderer& r) {
        // Each channel is texel * colour / 255: red 200 * 128 / 255 is about 100, green 100 * 255
        // / 255 stays 100, and blue 50 * 0 is 0.
        r.submit(rectQuad(0, 0, 8, 8, {128, 255, 0, 255}, tex.get()));
    });
    EXPECT_TRUE(near(f.at(4, 4), {100, 100, 0, 255}, 1));
}

struct BlendCase {
    const char* name;
    Color4B background;
    Color4B quad;  // alpha carries the opacity
    BlendMode mode;
    Color4B expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }
};

// GlTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BlendTest : public GlTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, BlendsOverAKnownBackground) {
    const BlendCase& c = GetParam();
    Frame f = render(pixelFrame(8, 8, c.background),
                     [&](Renderer& r) { r.submit(rectQuad(0, 0, 8, 8, c.quad, nullptr, c.mode)); });
    EXPECT_TRUE(near(f.at(3, 3), c.expected, 1));
    EXPECT_TRUE(near(f.at(7, 7), c.expected, 1));
}

// Expected values: alpha = src * a + dst * (1 - a); additive = dst + src * a, saturated.
// Destination alpha stays opaque over an opaque background.
INSTANTIATE_TEST_SUITE_P(
    Modes, BlendTest,
    ::testing::Values(
        BlendCase{"opaque", {0, 0, 0, 255}, {10, 20, 30, 255}, BlendMode::Alpha, {10, 20, 30, 255}},
        BlendCase{"halfBlackOverWhite",
                  {255, 255, 255, 255},
                  {0, 0, 0, 128},
                  BlendMode::Alpha,
                  {127, 127, 127, 255}},
        BlendCase{"halfRedOverBlue",
                  {0, 0, 255, 255},
                  {255, 0, 0, 128},
                  BlendMode::Alpha,
                  {128, 0, 127, 255}},
        BlendCase{"quarterGreenOverGrey",
                  {100, 100, 100, 255},
                  {0, 255, 0, 64},
                  BlendMode::Alpha,
                  {75, 139, 75, 255}},
        BlendCase{
            "invisible", {9, 8, 7, 255}, {255, 255, 255, 0}, BlendMode::Alpha, {9, 8, 7, 255}},
        BlendCase{"additiveHalf",
                  {100, 50, 0, 255},
                  {100, 100, 100, 128},
                  BlendMode::Additive,
                  {150, 100, 50, 255}},
        BlendCase{"additiveSaturates",
                  {200, 200, 200, 255},
                  {255, 100, 0, 255},
                  BlendMode::Additive,
                  {255, 255, 200, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, QuadsDrawInSubmissionOrder) {
    Frame f = render(pixelFrame(8, 8), [](Renderer& r) {
        // Each quad is narrower than the one before, so every stage stays visible: red alone from
        // x = 4, red plus additive green, which is yellow, at 2 and 3, and opaque blue over both
        // at 0 and 1. Drawing them in another order, for instance to group the two alpha quads,
        // would change these colours.
        r.submit(rectQuad(0, 0, 8, 8, {255, 0, 0, 255}));
        r.submit(rectQuad(0, 0, 4, 8, {0, 255, 0, 255}, nullptr, BlendMode::Additive));
        r.submit(rectQuad(0, 0, 2, 8, {0, 0, 255, 255}));
    });
    EXPECT_TRUE(near(f.at(6, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(3, 4), {255, 255, 0, 255}));
    EXPECT_TRUE(near(f.at(1, 4), {0, 0, 255, 255}));
}

enum class Pattern { OneTexture, Alternating, Solid, SolidAndTextured, BlendAlternating };

struct BatchCase {
    const char* name;
    Pattern pattern;
    int quads;
    // A draw call takes a run of neighbouring quads that share texture and blend mode, up to
    // kMaxQuadsPerFlush of them. A change of either starts a new one.
    int expectedDrawCalls;
    friend void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }
};

class BatchTest : public GlTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchTest, DrawCallsFollowTextureAndBlendChanges) {
    const BatchCase& c = GetParam();
    // A quad holds a plain pointer to its texture, so both textures are created outside the draw
    // callback and live until render has returned.
    auto a = Texture::solid(4, 4, {255, 0, 0, 255}, "a");
    auto b = Texture::solid(4, 4, {0, 0, 255, 255}, "b");
    render(pixelFrame(16, 16), [&](Renderer& r) {
        for (int i = 0; i < c.quads; ++i) {
            const Texture* t = nullptr;
            BlendMode mode = BlendMode::Alpha;
            switch (c.pattern) {
                case Pattern::OneTexture:
                    t = a.get();
                    break;
                case Pattern::Alternating:
                    // Neighbours never share a texture, so 100 quads cost 100 draws. Batches are
                    // not regrouped by texture, since that would break the submission order.
                    t = i % 2 ? b.get() : a.get();
                    break;
                case Pattern::Solid:
                    break;
                case Pattern::SolidAndTextured:
                    // The texture changes once, at the midpoint: 20 solid quads, then 20 textured
                    // ones, in two draws. Solid and textured quads do not share a batch.
                    t = i < c.quads / 2 ? nullptr : a.get();
                    break;
                case Pattern::BlendAlternating:
                    t = a.get();
                    // The texture stays the same, so the blend mode alone is what splits the
                    // batches.
                    mode = i % 2 ? BlendMode::Additive : BlendMode::Alpha;
                    break;
            }
            // The modulo keeps each quad inside the 16 pixel wide target, however many are
            // submitted.
            r.submit(rectQuad(float(i % 16), 0, 1, 1, {255, 255, 255, 255}, t, mode));
        }
    });
    // The quad count runs over all the draws of the frame, so a quad lost at a batch boundary
    // would show here.
    EXPECT_EQ(renderer->quadsLastFrame(), c.quads);
    EXPECT_EQ(renderer->drawCallsLastFrame(), c.expectedDrawCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Batches, BatchTest,
    ::testing::Values(BatchCase{"oneTexture", Pattern::OneTexture, 100, 1},
                      BatchCase{"alternating", Pattern::Alternating, 100, 100},
                      BatchCase{"solid", Pattern::Solid, 50, 1},
                      BatchCase{"solidThenTextured", Pattern::SolidAndTextured, 40, 2},
                      BatchCase{"blendAlternating", Pattern::BlendAlternating, 10, 10},
                      // More quads than one draw can index are split into full batches.
                      BatchCase{"overflow", Pattern::OneTexture,
                                GlesRenderer::kMaxQuadsPerFlush + 10, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, OverflowingOneDrawStillDrawsEveryQuad) {
    // The last quad of a frame beyond one buffer's worth lands in the second flush.
    const int n = GlesRenderer::kMaxQuadsPerFlush + 1;
    Frame f = render(pixelFrame(8, 8), [&](Renderer& r) {
        // These n - 1 quads fill the first batch exactly, which puts the green quad alone in the
        // second. It goes in another corner so that neither batch can hide the loss of the other.
        for (int i = 0; i < n - 1; ++i) r.submit(rectQuad(0, 0, 4, 4, {255, 0, 0, 255}));
        r.submit(rectQuad(4, 4, 4, 4, {0, 255, 0, 255}));
    });
    EXPECT_TRUE(near(f.at(1, 1), {255, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(6, 6), {0, 255, 0, 255}));
}

TEST_F(RendererTest, TextureIsUploadedOnceAndAgainAfterUpdate) {
    auto tex = Texture::solid(2, 2, {255, 0, 0, 255});
    // The texture is captured by reference, so each later frame draws whatever pixels it holds at
    // that time.
    auto drawIt = [&](Renderer& r) {
        r.submit(rectQuad(0, 0, 4, 4, {255, 255, 255, 255}, tex.get()));
    };

    Frame first = render(pixelFrame(4, 4), drawIt);
    EXPECT_EQ(renderer->textureUploadsLastFrame(), 1);
    EXPECT_TRUE(near(first.at(1, 1), {255, 0, 0, 255}));
    // Read after the first frame, which uploaded the texture, and kept to compare with the name
    // after the update.
    unsigned name = GlesRenderer::glTextureName(*tex);
    EXPECT_NE(name, 0u);

    Frame again = render(pixelFrame(4, 4), drawIt);
    // The count starts again with each frame; zero means the unchanged texture was reused.
    EXPECT_EQ(renderer->textureUploadsLastFrame(), 0);
    EXPECT_TRUE(near(again.at(1, 1), {255, 0, 0, 255}));

    // Same size: updated in place.
    tex->update(2, 2, std::vector<uint8_t>(16, 0));
    // The zeros written just above are never drawn. A second update follows before the next frame,
    // which uploads once and shows the latest pixels.
    auto green = Texture::solid(2, 2, {0, 255, 0, 255});
    tex->update(2, 2, green->pixels());
    Frame updated = render(pixelFrame(4, 4), drawIt);
    EXPECT_EQ(renderer->textureUploadsLastFrame(), 1);
    EXPECT_TRUE(near(updated.at(1, 1), {0, 255, 0, 255}));
    // An update of equal size keeps the same GL texture rather than making a new one.
    EXPECT_EQ(GlesRenderer::glTextureName(*tex), name);

    // New size: the left column blue, the right column white.
    std::vector<uint8_t> twoColumns = {0, 0, 255, 255, 255, 255, 255, 255};
    tex->update(2, 1, twoColumns);
    Frame resized = render(pixelFrame(4, 4), drawIt);
    EXPECT_EQ(renderer->textureUploadsLastFrame(), 1);
    // The outermost pixel columns are read because filtering may mix the two texels near the
    // middle of the quad.
    EXPECT_TRUE(near(resized.at(0, 2), {0, 0, 255, 255}, 1));
    EXPECT_TRUE(near(resized.at(3, 2), {255, 255, 255, 255}, 1));
}

TEST_F(RendererTest, EmptyTexturesDrawNothing) {
    auto empty = make<Texture>(0, 0, std::vector<uint8_t>{});
    Frame f = render(pixelFrame(4, 4), [&](Renderer& r) {
        r.submit(rectQuad(0, 0, 4, 4, {255, 255, 255, 255}, empty.get()));
    });
    // The quad is white on a black clear, so falling back to a solid quad for a texture without
    // pixels would show up here.
    EXPECT_EQ(f.countOther({0, 0, 0, 255}), 0);
    EXPECT_EQ(renderer->drawCallsLastFrame(), 0);
}

TEST_F(RendererTest, DestroyedTextureFreesItsGlName) {
    unsigned name = 0;
    {
        auto tex = Texture::solid(2, 2, {1, 2, 3, 255});
        render(pixelFrame(4, 4),
               [&](Renderer& r) { r.submit(rectQuad(0, 0, 4, 4, {}, tex.get())); });
        // The name has to be copied out while the texture exists, and after a frame has drawn it,
        // because the upload is what gives it one.
        name = GlesRenderer::glTextureName(*tex);
        ASSERT_NE(name, 0u);
        EXPECT_EQ(glIsTexture(name), GL_TRUE);
    }
    // No frame runs between the end of the scope and this check, so the GL texture must be freed
    // when the Texture is destroyed, not at the next frame.
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

}  // namespace
}  // namespace px::test
