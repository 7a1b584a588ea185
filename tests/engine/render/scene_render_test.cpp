// Node trees drawn by the GLES renderer: colour layers, sprites placed by anchor, scale and
// rotation, opacity, and batching of sprites that share an atlas.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/core/sprite.h"
#include "tests/engine/render/gl_test_support.h"

namespace px::test {
namespace {

// A node tree goes in and the drawn pixels come back as a Frame for the tests to probe one by one.
// Pixel y points up, and a rectangle owns its lower edge but not its upper one: x 10 with width 60
// fills pixels 10 to 69.
class SceneRenderTest : public GlTest {
  protected:
    // The tree drawn 1:1 into a size x size target.
    Frame draw(Node& root, int size = 100, Color4B clear = {0, 0, 0, 255}) {
        // The visit starts from the identity transform and 255, so position, scale and opacity in
        // the picture come from the nodes alone. Each call renders again, so a test may change the
        // tree and draw once more.
        return render(pixelFrame(size, size, clear),
                      [&](Renderer& r) { root.visit(r, Affine::identity(), 255); });
    }
};

TEST_F(SceneRenderTest, ColourLayerFillsItsRectangleWithItsColour) {
    auto scene = Scene::create();
    auto layer = LayerColor::create({30, 144, 255, 255}, 60, 40);
    layer->setPosition(10, 20);
    scene->addChild(layer);
    Frame f = draw(*scene);
    // The first two probes are opposite corners, the second at 10 + 60 - 1 = 69 and 20 + 40 - 1 =
    // 59. The next three sit one pixel beyond the left, right and top edges.
    EXPECT_TRUE(near(f.at(10, 20), {30, 144, 255, 255}));
    EXPECT_TRUE(near(f.at(69, 59), {30, 144, 255, 255}));
    EXPECT_TRUE(near(f.at(9, 30), {0, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(70, 30), {0, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(40, 60), {0, 0, 0, 255}));
    // Single probes would miss stray pixels elsewhere, so the number of pixels that differ from
    // the clear colour must be exactly 2400.
    EXPECT_EQ(f.countOther({0, 0, 0, 255}), 60 * 40);
}

struct Placement {
    const char* name;
    Vec2 anchor, position;
    // Rotation is in degrees and positive values turn clockwise.
    float scale, rotation;
    std::vector<Vec2> inside, outside;  // pixels (y up)
    // Lets gtest show the case name in its messages instead of the raw bytes of the struct.
    friend void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }
};

class SpritePlacementTest : public SceneRenderTest,
                            public ::testing::WithParamInterface<Placement> {};

// A 20 x 10 red picture.
TEST_P(SpritePlacementTest, SpriteCoversWhereAnchorScaleAndRotationPutIt) {
    const Placement& p = GetParam();
    auto tex = Texture::solid(20, 10, {255, 0, 0, 255}, "red");
    auto scene = Scene::create();
    auto sprite = Sprite::createWithTexture(tex.get());
    // The anchor is a fraction of the picture's size, and that point lands on the position; scale
    // and rotation pivot about it. With anchor (1, 1) at (50, 50) and scale 2, the 40 x 20 result
    // therefore reaches left and down to (10, 30).
    sprite->setAnchorPoint(p.anchor);
    sprite->setPosition(p.position);
    sprite->setScale(p.scale);
    sprite->setRotation(p.rotation);
    scene->addChild(sprite);
    Frame f = draw(*scene);
    for (Vec2 v : p.inside)
        EXPECT_TRUE(near(f.at(int(v.x), int(v.y)), {255, 0, 0, 255}))
            << "inside " << v.x << "," << v.y;
    for (Vec2 v : p.outside)
        EXPECT_TRUE(near(f.at(int(v.x), int(v.y)), {0, 0, 0, 255}))
            << "outside " << v.x << "," << v.y;
}

// The lambda at the end turns each case name into the gtest name, so names must be unique and hold
// only letters, digits or underscores. The half-turn probes stay one pixel clear of the edges,
// where rounding of the rotated corners could decide a pixel.
INSTANTIATE_TEST_SUITE_P(
    Sprites, SpritePlacementTest,
    ::testing::Values(
        // Covers x 40..60, y 45..55.
        Placement{"centreAnchor",
                  {0.5f, 0.5f},
                  {50, 50},
                  1,
                  0,
                  {{40, 45}, {59, 54}, {50, 50}},
                  {{39, 50}, {60, 50}, {50, 44}, {50, 55}}},
        // Covers x 10..30, y 20..30.
        Placement{"cornerAnchor",
                  {0, 0},
                  {10, 20},
                  1,
                  0,
                  {{10, 20}, {29, 29}},
                  {{9, 25}, {30, 25}, {20, 19}, {20, 30}}},
        // Covers x 10..50, y 30..50.
        Placement{"topRightAnchorScaled",
                  {1, 1},
                  {50, 50},
                  2,
                  0,
                  {{10, 30}, {49, 49}, {30, 40}},
                  {{9, 40}, {50, 40}, {30, 29}, {30, 50}}},
        // Clockwise: the picture's x axis points down. Covers x 50..60, y 30..50.
        Placement{"rotatedClockwise",
                  {0, 0},
                  {50, 50},
                  1,
                  90,
                  {{50, 30}, {59, 49}, {55, 40}},
                  {{45, 40}, {55, 55}, {61, 40}, {55, 29}}},
        // Half a turn about the centre covers the same rectangle as no turn.
        Placement{"halfTurn",
                  {0.5f, 0.5f},
                  {50, 50},
                  1,
                  180,
                  {{41, 46}, {58, 53}},
                  {{38, 50}, {61, 50}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRenderTest, SpriteTopRowIsTheTexturesFirstRow) {
    // Top half (rows 0..1) green, bottom half (rows 2..3) blue.
    std::vector<uint8_t> px;
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 4; ++x) {
            // Rows are stored from the top of the picture down, while the frame's y points up; a
            // flipped texture would swap the two colours below.
            Color4B c = row < 2 ? Color4B{0, 255, 0, 255} : Color4B{0, 0, 255, 255};
            px.insert(px.end(), {c.r, c.g, c.b, c.a});
        }
    }
    auto tex = make<Texture>(4, 4, px);
    auto scene = Scene::create();
    auto sprite = Sprite::createWithTexture(tex.get());
    sprite->setPosition(50, 50);
    sprite->setScale(10);  // 40 x 40 around (50, 50)
    scene->addChild(sprite);
    Frame f = draw(*scene);
    // The sprite covers y 30 to 70 with 10 pixels per texel row, so y 65 and y 35 are the centres
    // of rows 0 and 3, far from the filtered colour change at y 50.
    EXPECT_TRUE(near(f.at(50, 65), {0, 255, 0, 255}));
    EXPECT_TRUE(near(f.at(50, 35), {0, 0, 255, 255}));

    // A texture rectangle of the bottom half only: 40 x 20 around (50, 50). Linear filtering
    // blends in the row above right at the rectangle's top edge, so probes keep clear of it.
    sprite->setTextureRect(Rect(0, 2, 4, 2));
    // The texture rectangle also sets the sprite's size: 4 x 2 texels at scale 10 cover y 40 to
    // 59. Pixels 39 and 60, which the whole picture covered before, must now show the background.
    Frame half = draw(*scene);
    EXPECT_TRUE(near(half.at(50, 50), {0, 0, 255, 255}));
    EXPECT_TRUE(near(half.at(50, 41), {0, 0, 255, 255}));
    EXPECT_TRUE(near(half.at(50, 60), {0, 0, 0, 255}));
    EXPECT_TRUE(near(half.at(50, 39), {0, 0, 0, 255}));
}

TEST_F(SceneRenderTest, HalfOpacitySpriteBlendsWithTheLayerBelow) {
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({255, 255, 255, 255}, 100, 100));
    // The temporary texture reference ends with this statement, so the sprite has to hold one of
    // its own until the draw.
    auto sprite = Sprite::createWithTexture(Texture::solid(40, 40, {0, 0, 0, 255}).get());
    sprite->setPosition(50, 50);
    sprite->setOpacity(128);
    scene->addChild(sprite);
    Frame f = draw(*scene);
    // Black at 128/255 leaves 127/255 of the white layer, which gives 127; the tolerance of 1
    // allows for rounding in the blend.
    EXPECT_TRUE(near(f.at(50, 50), {127, 127, 127, 255}, 1));
    EXPECT_TRUE(near(f.at(5, 5), {255, 255, 255, 255}));
}

TEST_F(SceneRenderTest, AdditiveSpriteAddsToTheLayerBelow) {
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({100, 0, 50, 255}, 100, 100));
    auto sprite = Sprite::createWithTexture(Texture::solid(40, 40, {100, 200, 250, 255}).get());
    sprite->setPosition(50, 50);
    sprite->setBlendMode(BlendMode::Additive);
    scene->addChild(sprite);
    Frame f = draw(*scene);
    // Channels add up and stop at 255: 100 + 100 = 200, 0 + 200 = 200, and 50 + 250 = 300 becomes
    // 255.
    EXPECT_TRUE(near(f.at(50, 50), {200, 200, 255, 255}, 1));
    EXPECT_TRUE(near(f.at(5, 5), {100, 0, 50, 255}));
}

TEST_F(SceneRenderTest, SpritesOfOneAtlasDrawInOneCall) {
    auto atlas = Texture::solid(64, 64, {255, 255, 0, 255}, "atlas");
    auto other = Texture::solid(8, 8, {0, 255, 255, 255}, "other");
    auto scene = Scene::create();
    for (int i = 0; i < 30; ++i) {
        auto s = Sprite::createWithTexture(atlas.get());
        // Steps through the 4 x 4 grid of 16 pixel cells and wraps after 16 sprites: i = 17 gives
        // column 1, row 0. Different rectangles and positions must not break the batch, only a
        // change of texture.
        s->setTextureRect(Rect(float(i % 4) * 16, float(i / 4 % 4) * 16, 16, 16));
        s->setPosition(float(i * 3), float(i * 2));
        scene->addChild(s);
    }
    draw(*scene);
    EXPECT_EQ(renderer->quadsLastFrame(), 30);
    EXPECT_EQ(renderer->drawCallsLastFrame(), 1);

    // Each sprite of another texture between atlas sprites starts a new run.
    for (int i = 0; i < 3; ++i) {
        auto s = Sprite::createWithTexture(other.get());
        scene->addChild(s);
        auto again = Sprite::createWithTexture(atlas.get());
        scene->addChild(again);
    }
    draw(*scene);
    // The counters cover the last frame alone, so the earlier 30 quads are not added on top: 30 +
    // 3 * 2 = 36.
    EXPECT_EQ(renderer->quadsLastFrame(), 36);
    // The first 30 atlas sprites are one run, then each of the three rounds adds one run of the
    // other texture and one of the atlas: 1 + 3 * 2 = 7. Merging the atlas sprites across the
    // others would change the drawing order.
    EXPECT_EQ(renderer->drawCallsLastFrame(), 7);
}

}  // namespace
}  // namespace px::test
