// Pictures larger than the GPU's largest texture drawn in tiles, quads outside the view left
// out, and decoded copies of file pictures freed once the GPU has them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/core/texture.h"
#include "tests/engine/render/gl_test_support.h"

namespace px::test {
namespace {

using LargeAndOffscreenTest = GlTest;

// A picture whose every texel differs from its neighbours, so a tile put in the wrong place or
// sampled with the wrong coordinates shows.
RefPtr<Texture> gradient(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = uint8_t(x * 7);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t((x / 16 + y / 16) * 40);
            p[3] = 255;
        }
    }
    return make<Texture>(w, h, std::move(px), "gradient");
}

// Pixels differing by more than `tolerance` in some channel.
int differences(const Frame& a, const Frame& b, int tolerance) {
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            int d = int(a.rgba[i + c]) - int(b.rgba[i + c]);
            if (d > tolerance || d < -tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

TEST_F(LargeAndOffscreenTest, LargePicturesDrawInTilesAsTheyWouldWhole) {
    // A 150 x 90 picture drawn with the largest side capped at 64 (3 x 2 tiles), against the
    // same drawing uncapped: whole, scaled, a part of it, and turned a quarter (as a rotated
    // atlas frame's coordinates are).
    RefPtr<Texture> tex = gradient(150, 90);
    struct Case {
        const char* name;
        Quad quad;
    };
    Quad part = rectQuad(10, 10, 100, 60, {255, 255, 255, 255}, tex.get());
    part.uv[0] = {0.2f, 0.9f};
    part.uv[1] = {0.9f, 0.9f};
    part.uv[2] = {0.2f, 0.1f};
    part.uv[3] = {0.9f, 0.1f};
    Quad turned = rectQuad(20, 5, 90, 150, {255, 255, 255, 255}, tex.get());
    turned.uv[0] = {0, 0};
    turned.uv[1] = {0, 1};
    turned.uv[2] = {1, 0};
    turned.uv[3] = {1, 1};
    const Case cases[] = {
        {"whole", rectQuad(5, 7, 150, 90, {255, 255, 255, 255}, tex.get())},
        {"scaled", rectQuad(0, 0, 190, 160, {255, 255, 255, 255}, tex.get())},
        {"part", part},
        {"turned", turned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->setMaxTextureSize(0);
        Frame whole = render(pixelFrame(200, 160), [&](Renderer& r) { r.submit(c.quad); });
        renderer->setMaxTextureSize(64);
        ASSERT_EQ(renderer->maxTextureSize(), 64);
        Frame tiled = render(pixelFrame(200, 160), [&](Renderer& r) { r.submit(c.quad); });
        EXPECT_GT(whole.countOther({0, 0, 0, 255}), 1000);
        // Tiles carry their neighbours' edge texels, so even filtering across a seam matches.
        EXPECT_LE(differences(whole, tiled, 1), 10);
        EXPECT_GE(renderer->drawCallsLastFrame(), 2);
        EXPECT_LE(renderer->drawCallsLastFrame(), 6);
    }
}

TEST_F(LargeAndOffscreenTest, QuadsWhollyOutsideTheViewAreLeftOut) {
    // View: design (100, 0)..(164, 64). Quads in and across its edges draw; those beyond do not.
    FrameSetup s = pixelFrame(64, 64);
    s.visibleDesign = Rect(100, 0, 64, 64);
    struct Case {
        float x, y;
        bool drawn;
    } cases[] = {{110, 10, true},  {90, 10, true},   {160, 60, true},   {40, 10, false},
                 {170, 10, false}, {110, 70, false}, {110, -30, false}, {-500, -500, false}};
    for (const Case& c : cases) {
        Frame f = render(s, [&](Renderer& r) {
            r.submit(rectQuad(c.x, c.y, 20, 20, {255, 0, 0, 255}));
        });
        EXPECT_EQ(renderer->quadsLastFrame(), c.drawn ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(renderer->culledQuadsLastFrame(), c.drawn ? 0 : 1) << c.x << "," << c.y;
        EXPECT_EQ(f.countOther({0, 0, 0, 255}) > 0, c.drawn) << c.x << "," << c.y;
    }
}

// Hands every quad on through submit alone, so sprites take the Quad path through it.
class SubmitOnly : public Renderer {
  public:
    explicit SubmitOnly(Renderer& inner) : inner_(inner) {}
    void beginFrame(const FrameSetup& s) override { inner_.beginFrame(s); }
    void submit(const Quad& q) override { inner_.submit(q); }
    void endFrame() override { inner_.endFrame(); }

  private:
    Renderer& inner_;
};

TEST_F(LargeAndOffscreenTest, SpritesWrittenInPlaceDrawAsTheirSubmittedQuads) {
    // Sprites write their corners straight into the renderer; the same sprites handed over as
    // Quads must give the same pixels, quads and culled count: inside, across the edge,
    // outside, flipped, tinted and see-through, turned, and larger than the texture cap
    // (which goes through the tiles).
    RefPtr<Texture> tex = gradient(150, 90);
    FrameSetup s = pixelFrame(200, 160);
    s.visibleDesign = Rect(20, 0, 200, 160);
    struct Case {
        const char* name;
        float x, y, rotation;
        bool flip;
        Color3B color;
        uint8_t opacity;
        int cap;
        int drawn, culled;
    } cases[] = {
        {"inside", 100, 80, 0, false, {255, 255, 255}, 255, 0, 1, 0},
        {"across the edge", 20, 80, 0, false, {255, 255, 255}, 255, 0, 1, 0},
        {"outside", -200, 80, 0, false, {255, 255, 255}, 255, 0, 0, 1},
        {"flipped and tinted", 110, 70, 0, true, {255, 128, 0}, 160, 0, 1, 0},
        {"turned", 120, 80, 30, false, {255, 255, 255}, 255, 0, 1, 0},
        {"tiled", 100, 80, 10, false, {255, 255, 255}, 255, 64, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->setMaxTextureSize(c.cap);
        RefPtr<Sprite> sprite = Sprite::createWithTexture(tex.get());
        sprite->setPosition(c.x, c.y);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flip);
        sprite->setColor(c.color);
        sprite->setOpacity(c.opacity);
        auto draw = [&](Renderer& r) { sprite->visit(r, Affine::identity(), 255); };
        Frame inPlace = render(s, draw);
        const int quads = renderer->quadsLastFrame(), culled = renderer->culledQuadsLastFrame();
        SubmitOnly viaQuads(*renderer);
        Frame submitted = render(s, [&](Renderer&) { draw(viaQuads); });
        EXPECT_EQ(quads, renderer->quadsLastFrame());
        EXPECT_EQ(culled, renderer->culledQuadsLastFrame());
        EXPECT_EQ(quads, c.drawn);
        EXPECT_EQ(culled, c.culled);
        EXPECT_EQ(differences(inPlace, submitted, 0), 0);
        EXPECT_EQ(inPlace.countOther({0, 0, 0, 255}) > 0, c.drawn > 0);
    }
    renderer->setMaxTextureSize(0);
}

TEST_F(LargeAndOffscreenTest, RunsOfSpritesAcrossTexturesBlendsAndFlushesDrawAsSubmitted) {
    // Sprites keep writing into one open run while texture and blend stay the same; a change of
    // either, a quad that must be submitted (a solid sprite, a tiled picture) or a full vertex
    // buffer closes it. More quads than one draw call holds, in every such order, must give the
    // pixels, quads and draw calls of the same sprites handed over as Quads.
    RefPtr<Texture> a = gradient(40, 30), b = gradient(24, 24);
    FrameSetup s = pixelFrame(200, 160);
    RefPtr<Node> root = Node::create();
    const int n = GlesRenderer::kMaxQuadsPerFlush + 4000;
    for (int i = 0; i < n; ++i) {
        RefPtr<Sprite> sp;
        if (i % 997 == 0) {
            sp = Sprite::createSolid({6, 6}, {0, 200, 90});
        } else {
            sp = Sprite::createWithTexture((i / 3) % 2 ? b.get() : a.get());
            if ((i / 50) % 4 == 1) sp->setBlendMode(BlendMode::Additive);
        }
        sp->setPosition(float((i * 37) % 230) - 15, float((i * 53) % 190) - 15);
        sp->setScale(0.3f);
        sp->setOpacity(uint8_t(40 + i % 200));
        root->addChild(sp);
    }
    auto draw = [&](Renderer& r) { root->visit(r, Affine::identity(), 255); };
    Frame inPlace = render(s, draw);
    const int quads = renderer->quadsLastFrame(), calls = renderer->drawCallsLastFrame();
    const int culled = renderer->culledQuadsLastFrame();
    SubmitOnly viaQuads(*renderer);
    Frame submitted = render(s, [&](Renderer&) { draw(viaQuads); });
    EXPECT_EQ(quads, renderer->quadsLastFrame());
    EXPECT_EQ(calls, renderer->drawCallsLastFrame());
    EXPECT_EQ(culled, renderer->culledQuadsLastFrame());
    EXPECT_GT(quads, GlesRenderer::kMaxQuadsPerFlush);
    EXPECT_GT(culled, 0);
    EXPECT_EQ(differences(inPlace, submitted, 0), 0);
}

TEST_F(LargeAndOffscreenTest, ASpriteChangedAfterDrawingDrawsAsANewOne) {
    // A sprite keeps its texture coordinates between frames; every change that moves them must
    // be seen: a flip, another rectangle, another texture, the texture's pixels resized.
    RefPtr<Texture> other = gradient(30, 40);
    FrameSetup s = pixelFrame(120, 100);
    struct Case {
        const char* name;
        std::function<void(Sprite&)> change;
    } cases[] = {
        {"flipped", [](Sprite& sp) { sp.setFlippedX(true); }},
        {"flipped vertically", [](Sprite& sp) { sp.setFlippedY(true); }},
        {"rectangle", [](Sprite& sp) { sp.setTextureRect(Rect(8, 4, 40, 30)); }},
        {"texture", [&](Sprite& sp) { sp.setTexture(other.get()); }},
        {"resized pixels",
         [&](Sprite& sp) {
             const RefPtr<Texture> big = gradient(128, 96);
             sp.getTexture()->update(128, 96, big->pixels());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Texture> own = gradient(64, 48);
        RefPtr<Sprite> used = Sprite::createWithTexture(own.get());
        used->setTextureRect(Rect(0, 0, 64, 48));
        used->setPosition(60, 50);
        render(s, [&](Renderer& r) { used->visit(r, Affine::identity(), 255); });
        c.change(*used);
        Frame changed = render(s, [&](Renderer& r) { used->visit(r, Affine::identity(), 255); });
        // The same state built afresh.
        RefPtr<Sprite> fresh = Sprite::createWithTexture(used->getTexture());
        fresh->setTextureRect(used->getTextureRect());
        fresh->setFlippedX(std::string(c.name) == "flipped");
        fresh->setFlippedY(std::string(c.name) == "flipped vertically");
        fresh->setPosition(60, 50);
        Frame expected = render(s, [&](Renderer& r) { fresh->visit(r, Affine::identity(), 255); });
        EXPECT_EQ(differences(changed, expected, 0), 0);
        EXPECT_GT(changed.countOther({0, 0, 0, 255}), 100);
    }
}

// Pixels of a picture file, made on demand as a decoder would.
class CountingSource : public PixelSource {
  public:
    explicit CountingSource(int* made, int width = 4, int height = 2)
        : made_(made), width_(width), height_(height) {}
    PixelBuffer produce(bool& failed) override {
        ++*made_;
        failed = false;
        PixelBuffer px(size_t(width_) * size_t(height_) * 4);
        for (size_t i = 0; i < px.size(); ++i) px.data()[i] = i % 4 == 3 ? 255 : 200;
        return px;
    }

  private:
    int* made_;
    int width_, height_;
};

TEST_F(LargeAndOffscreenTest, FilePicturesFreeTheirPixelsOnceUploaded) {
    int made = 0;
    auto fromFile = make<Texture>(4, 2, std::make_shared<CountingSource>(&made), "file.png");
    RefPtr<Texture> made_in_memory = Texture::solid(4, 2, {9, 9, 9, 255});
    EXPECT_FALSE(fromFile->holdsPixels());
    Frame f = render(pixelFrame(16, 16), [&](Renderer& r) {
        r.submit(rectQuad(0, 0, 4, 2, {255, 255, 255, 255}, fromFile.get()));
        r.submit(rectQuad(8, 8, 4, 2, {255, 255, 255, 255}, made_in_memory.get()));
    });
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(near(f.at(1, 1), {200, 200, 200, 255}, 1)) << "drawn from the source's pixels";
    EXPECT_FALSE(fromFile->holdsPixels()) << "decoded copy kept after the upload";
    EXPECT_TRUE(made_in_memory->holdsPixels()) << "pixels with no source to remake them dropped";
    // Drawn again: the GPU copy serves, nothing is decoded again.
    render(pixelFrame(16, 16), [&](Renderer& r) {
        r.submit(rectQuad(0, 0, 4, 2, {255, 255, 255, 255}, fromFile.get()));
    });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(renderer->textureUploadsLastFrame(), 0);
    // Asked for on the CPU after all: made again from the source.
    EXPECT_EQ(fromFile->pixels().size(), 4u * 2u * 4u);
    EXPECT_EQ(made, 2);
}

// A loading screen hands pictures over ahead of their first draw; that draw then uploads
// nothing, whole or in tiles.
TEST_F(LargeAndOffscreenTest, APreparedPictureDrawsWithNoUploadInItsFrame) {
    struct Case {
        const char* how;
        int cap, width, height;
    } cases[] = {{"whole", 0, 40, 20}, {"in tiles", 32, 100, 40}};
    for (const Case& c : cases) {
        renderer->setMaxTextureSize(c.cap);
        int made = 0;
        auto picture =
            make<Texture>(c.width, c.height,
                          std::make_shared<CountingSource>(&made, c.width, c.height), "file.png");
        renderer->prepareTexture(*picture);
        EXPECT_EQ(made, 1) << c.how;
        EXPECT_FALSE(picture->holdsPixels()) << c.how << ": decoded copy kept";
        Frame f = render(pixelFrame(128, 64), [&](Renderer& r) {
            r.submit(rectQuad(0, 0, float(c.width), float(c.height), {255, 255, 255, 255},
                              picture.get()));
        });
        EXPECT_EQ(renderer->textureUploadsLastFrame(), 0) << c.how;
        EXPECT_EQ(made, 1) << c.how;
        for (int x : {1, c.width / 2, c.width - 2})
            EXPECT_TRUE(near(f.at(x, 1), {200, 200, 200, 255}, 1)) << c.how << " x " << x;
    }
    renderer->setMaxTextureSize(0);
}

}  // namespace
}  // namespace px::test
