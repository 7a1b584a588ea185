#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "tests/engine/recording_renderer.h"

using namespace px;

namespace {

using Recording = pxtest::RecordingRenderer;

// A sprite subclass that draws its own way: the walk must call its draw, not the sprite's.
struct OwnDrawing : Sprite {
    int draws = 0;
    void draw(Renderer&, const Affine&, uint8_t) override { ++draws; }
};

RefPtr<Texture> texture(int w, int h) {
    return make<Texture>(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255));
}

std::vector<Quad> drawn(Node& root) {
    Recording r;
    r.beginFrame({});
    root.visit(r, Affine::identity(), 255);
    r.endFrame();
    return r.quads;
}

}  // namespace

// A sprite draws itself with one virtual call when it has no children; with children, or as a
// subclass, it takes the general walk. Either way, what is drawn follows every change of the tree.
TEST(SpriteDrawing, ChildrenAndSubclassesDrawAfterEveryChangeOfTheTree) {
    RefPtr<Texture> tex = texture(8, 8);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(tex.get());
    sprite->setPosition(100, 50);
    auto left = [](const Quad& q) { return q.pos[0].x; };

    ASSERT_EQ(drawn(*sprite).size(), 1u);
    EXPECT_FLOAT_EQ(left(drawn(*sprite)[0]), 96);

    RefPtr<Sprite> behind = Sprite::createWithTexture(tex.get());
    RefPtr<Sprite> front = Sprite::createWithTexture(tex.get());
    behind->setPosition(-20, 0);
    front->setPosition(20, 0);
    sprite->addChild(front);
    sprite->addChild(behind, -1);
    std::vector<Quad> q = drawn(*sprite);
    ASSERT_EQ(q.size(), 3u);
    // Children sit in the sprite's space (its origin is its bottom-left corner, 96 across).
    EXPECT_FLOAT_EQ(left(q[0]), 96 - 20 - 4);
    EXPECT_FLOAT_EQ(left(q[1]), 96);
    EXPECT_FLOAT_EQ(left(q[2]), 96 + 20 - 4);

    sprite->removeChild(behind);
    EXPECT_EQ(drawn(*sprite).size(), 2u);
    sprite->removeChild(front);
    ASSERT_EQ(drawn(*sprite).size(), 1u);
    sprite->addChild(Sprite::createWithTexture(tex.get()));
    sprite->addChild(Sprite::createWithTexture(tex.get()));
    sprite->removeAllChildren();
    EXPECT_EQ(drawn(*sprite).size(), 1u);
    sprite->setVisible(false);
    EXPECT_TRUE(drawn(*sprite).empty());

    // A subclass's own drawing, alone and under a parent.
    RefPtr<OwnDrawing> own = make<OwnDrawing>();
    own->setTexture(tex.get());
    EXPECT_TRUE(drawn(*own).empty());
    EXPECT_EQ(own->draws, 1);
    RefPtr<Node> parent = Node::create();
    parent->addChild(own);
    EXPECT_TRUE(drawn(*parent).empty());
    EXPECT_EQ(own->draws, 2);
}

TEST(SpriteDrawing, OpacityCascadesTheSameOnBothWalks) {
    RefPtr<Texture> tex = texture(4, 4);
    RefPtr<Node> parent = Node::create();
    parent->setOpacity(200);
    parent->setCascadeOpacityEnabled(true);
    RefPtr<Sprite> leaf = Sprite::createWithTexture(tex.get());
    RefPtr<Sprite> withChild = Sprite::createWithTexture(tex.get());
    withChild->addChild(Sprite::createSolid({2, 2}, {1, 2, 3}));
    for (Sprite* s : {leaf.get(), withChild.get()}) {
        s->setOpacity(100);
        parent->addChild(s);
    }
    std::vector<Quad> q = drawn(*parent);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].color.a, (100 * 200 + 127) / 255);
    EXPECT_EQ(q[1].color.a, (100 * 200 + 127) / 255);
    // The sprite does not cascade its own opacity: its child shows with the parent's.
    EXPECT_EQ(q[2].color.a, 200);
}

// Texture coordinates are kept while the texture keeps its size, and worked out again when it
// changes, including sizes too large for the kept count.
TEST(SpriteDrawing, TextureCoordinatesFollowTheTexturesSize) {
    struct Case {
        int width, height;
    };
    const Case sizes[] = {{100, 10}, {200, 40}, {70000, 1}, {70000 - 65536, 1}, {100, 10}};
    RefPtr<Texture> tex = texture(100, 10);
    RefPtr<Sprite> sprite = Sprite::createWithTexture(tex.get());
    sprite->setTextureRect(Rect(50, 0, 25, 1));
    for (const Case& c : sizes) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        tex->update(c.width, c.height, std::vector<uint8_t>(size_t(c.width) * c.height * 4, 9));
        for (int frame = 0; frame < 2; ++frame) {
            std::vector<Quad> q = drawn(*sprite);
            ASSERT_EQ(q.size(), 1u);
            EXPECT_FLOAT_EQ(q[0].uv[0].x, 50.f / float(c.width));
            EXPECT_FLOAT_EQ(q[0].uv[1].x, 75.f / float(c.width));
            EXPECT_FLOAT_EQ(q[0].uv[0].y, 1.f / float(c.height));
        }
    }
    sprite->setFlippedX(true);
    std::vector<Quad> q = drawn(*sprite);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].uv[0].x, 0.75f);
}
