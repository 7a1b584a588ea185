#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/harness/harness.h"

using namespace px;

namespace {

std::vector<int> tagsInOrder(Node* parent) {
    std::vector<int> out;
    for (auto& c : parent->getChildren()) out.push_back(c->getTag());
    return out;
}

TEST(NodeTree, ChildrenSortByZThenArrival) {
    auto root = Node::create();
    auto add = [&](int z, int tag) { root->addChild(Node::create(), z, tag); };
    add(0, 1);
    add(-1, 2);
    add(5, 3);
    add(0, 4);
    add(-1, 5);
    EXPECT_EQ(tagsInOrder(root), (std::vector<int>{2, 5, 1, 4, 3}));
    // A new z-order counts as a new arrival among its equals.
    root->getChildByTag(1)->setLocalZOrder(5);
    EXPECT_EQ(tagsInOrder(root), (std::vector<int>{2, 5, 4, 3, 1}));
}

TEST(NodeTree, RemovalByTagAndDestruction) {
    bool destroyed = false;
    struct Probe : Node {
        bool* flag;
        explicit Probe(bool* f) : flag(f) {}
        ~Probe() override { *flag = true; }
    };
    auto root = Node::create();
    root->addChild(make<Probe>(&destroyed), 0, 7);
    ASSERT_NE(root->getChildByTag(7), nullptr);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_TRUE(destroyed);
}

struct BoxCase {
    Vec2 anchor;
    Vec2 scale;
    float rotation;
    Rect expected;
};

class BoundingBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoundingBox, FollowsAnchorScaleAndRotation) {
    const auto& c = GetParam();
    auto n = Node::create();
    n->setContentSize({100, 50});
    n->setPosition(200, 300);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scale.x, c.scale.y);
    n->setRotation(c.rotation);
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.minX(), c.expected.minX(), 0.01);
    EXPECT_NEAR(r.minY(), c.expected.minY(), 0.01);
    EXPECT_NEAR(r.size.width, c.expected.size.width, 0.01);
    EXPECT_NEAR(r.size.height, c.expected.size.height, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Table, BoundingBox,
                         ::testing::Values(BoxCase{{0, 0}, {1, 1}, 0, {200, 300, 100, 50}},
                                           BoxCase{{0.5f, 0.5f}, {1, 1}, 0, {150, 275, 100, 50}},
                                           BoxCase{{0.5f, 0}, {2, 1}, 0, {100, 300, 200, 50}},
                                           BoxCase{{0.5f, 0.5f}, {1, 1}, 90, {175, 250, 50, 100}},
                                           BoxCase{{0, 0}, {1, 1}, 90, {200, 200, 50, 100}}));

TEST(NodeGeometry, ClockwiseRotationAndSpaceConversion) {
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = Node::create();
    child->setContentSize({10, 10});
    child->setRotation(90);  // clockwise: local +x points down the screen
    parent->addChild(child);
    Vec2 w = child->convertToWorldSpace({10, 0});
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.y, 80, 1e-3);
    Vec2 back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 10, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

// A node scaled to nothing (popping in from scale 0, squashed flat) covers no point: no world
// point may land inside its content when converted to its space.
class CollapsedNode : public ::testing::TestWithParam<Vec2> {};

TEST_P(CollapsedNode, ContainsNoWorldPoint) {
    auto parent = Node::create();
    parent->setPosition(40, 40);
    auto n = Node::create();
    n->setContentSize({200, 200});
    n->setPosition(100, 100);
    n->setScale(GetParam().x, GetParam().y);
    parent->addChild(n);
    Rect content(0, 0, 200, 200);
    for (Vec2 w : {Vec2{50, 50}, Vec2{140, 140}, Vec2{150, 230}, Vec2{0, 0}}) {
        Vec2 local = n->convertToNodeSpace(w);
        EXPECT_FALSE(content.containsPoint(local))
            << "world (" << w.x << ", " << w.y << ") -> (" << local.x << ", " << local.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CollapsedNode,
                         ::testing::Values(Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 0}));

// The local transform is cached between changes: after each change, read in between, it must
// equal the transform of a node built afresh with the same properties.
TEST(NodeGeometry, CachedTransformFollowsEveryChange) {
    using Change = void (*)(Node&);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"size",
         [](Node& n) {
             n.setContentSize({120, 80});
         }},
        {"anchor",
         [](Node& n) {
             n.setAnchorPoint({0.5f, 0.25f});
         }},
        {"rotation", [](Node& n) { n.setRotation(30); }},
        {"position", [](Node& n) { n.setPosition(40, -7); }},
        {"scale", [](Node& n) { n.setScale(2, 0.5f); }},
        {"position again", [](Node& n) { n.setPosition(-3, 11); }},
        {"rotation again", [](Node& n) { n.setRotation(-135); }},
        {"anchor ignored", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
        {"size again",
         [](Node& n) {
             n.setContentSize({10, 300});
         }},
        {"anchor used", [](Node& n) { n.setIgnoreAnchorPointForPosition(false); }},
        {"scale x", [](Node& n) { n.setScaleX(-1); }},
    };
    auto cached = Node::create();
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].second(*cached);
        auto fresh = Node::create();
        for (size_t k = 0; k <= i; ++k) changes[k].second(*fresh);
        Affine a = cached->nodeToParentTransform(), b = fresh->nodeToParentTransform();
        const char* what = changes[i].first;
        EXPECT_FLOAT_EQ(a.a, b.a) << "after " << what;
        EXPECT_FLOAT_EQ(a.b, b.b) << "after " << what;
        EXPECT_FLOAT_EQ(a.c, b.c) << "after " << what;
        EXPECT_FLOAT_EQ(a.d, b.d) << "after " << what;
        EXPECT_FLOAT_EQ(a.tx, b.tx) << "after " << what;
        EXPECT_FLOAT_EQ(a.ty, b.ty) << "after " << what;
    }
}

TEST(NodeGeometry, TheAnchorStaysOnThePositionAfterEveryChangeOfSizeOrAnchor) {
    // The anchor's place in the node's own space is kept apart from the size, the anchor and
    // whether it is ignored: after each change that moves it, the anchor (or, ignored, the
    // origin) must land on the node's position again, with the size the node shows now.
    RefPtr<Texture> wide = Texture::solid(60, 20, {255, 255, 255, 255});
    RefPtr<Texture> tall = Texture::solid(10, 90, {255, 255, 255, 255});
    auto frame = make<SpriteFrame>(tall, Rect(0, 10, 10, 40), Size{30, 70}, Vec2{4, 6});
    using Change = void (*)(Sprite&, Texture*, SpriteFrame*);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"texture", [](Sprite& s, Texture* t, SpriteFrame*) { s.setTexture(t); }},
        {"anchor",
         [](Sprite& s, Texture*, SpriteFrame*) {
             s.setAnchorPoint({0.25f, 1});
         }},
        {"rectangle",
         [](Sprite& s, Texture*, SpriteFrame*) { s.setTextureRect(Rect(0, 0, 30, 10)); }},
        {"frame", [](Sprite& s, Texture*, SpriteFrame* f) { s.setSpriteFrame(f); }},
        {"size",
         [](Sprite& s, Texture*, SpriteFrame*) {
             s.setContentSize({200, 8});
         }},
        {"anchor ignored",
         [](Sprite& s, Texture*, SpriteFrame*) { s.setIgnoreAnchorPointForPosition(true); }},
        {"size while ignored",
         [](Sprite& s, Texture*, SpriteFrame*) {
             s.setContentSize({50, 50});
         }},
        {"anchor used",
         [](Sprite& s, Texture*, SpriteFrame*) { s.setIgnoreAnchorPointForPosition(false); }},
        {"no texture", [](Sprite& s, Texture*, SpriteFrame*) { s.setTexture(nullptr); }},
    };
    RefPtr<Sprite> sprite = Sprite::create();
    sprite->setPosition(300, 120);
    sprite->setRotation(30);
    sprite->setScale(2);
    for (const auto& [what, change] : changes) {
        change(*sprite, wide.get(), frame.get());
        const Size size = sprite->getContentSize();
        const Vec2 a = sprite->getAnchorPoint();
        const Vec2 local = sprite->isIgnoreAnchorPointForPosition()
                               ? Vec2{}
                               : Vec2{a.x * size.width, a.y * size.height};
        const Vec2 at = sprite->nodeToParentTransform().apply(local);
        EXPECT_NEAR(at.x, 300, 1e-3) << "after " << what;
        EXPECT_NEAR(at.y, 120, 1e-3) << "after " << what;
        // The far corner is where the size puts it: (w, h) turned 30 degrees clockwise, twice.
        const Vec2 corner = sprite->nodeToParentTransform().apply({size.width, size.height});
        const float c = std::cos(float(M_PI) / 6), s = std::sin(float(M_PI) / 6);
        const float dx = size.width - local.x, dy = size.height - local.y;
        EXPECT_NEAR(corner.x, 300 + 2 * (c * dx + s * dy), 1e-2) << "after " << what;
        EXPECT_NEAR(corner.y, 120 + 2 * (-s * dx + c * dy), 1e-2) << "after " << what;
    }
}

TEST(NodeMemory, NodesOfEverySizeStartOnACacheLineAndTheirMemoryIsReused) {
    // Nodes come from blocks of whole cache lines, one list per size; a node larger than the
    // pool's blocks comes from the heap, aligned the same way.
    struct Big : Node {
        char payload[3000] = {};
    };
    struct Odd : Node {
        char payload[70] = {};
    };
    auto lineOf = [](const void* p) { return reinterpret_cast<uintptr_t>(p) % 64; };
    std::vector<RefPtr<Node>> kept;
    for (int i = 0; i < 300; ++i) {
        kept.push_back(Node::create());
        kept.push_back(Sprite::create());
        kept.push_back(make<Odd>());
        kept.push_back(make<Big>());
    }
    for (const auto& n : kept) EXPECT_EQ(lineOf(n.get()), 0u) << n->typeName();
    std::vector<const void*> places;
    for (const auto& n : kept) places.push_back(n.get());
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end());
    // A sprite freed leaves its block to the next sprite; the block is whole again.
    const void* freed = kept[1].get();
    kept[1].reset();
    RefPtr<Sprite> next = Sprite::createSolid({4, 4}, {1, 2, 3});
    EXPECT_EQ(static_cast<const void*>(next.get()), freed);
    EXPECT_EQ(next->getColor().b, 3);
    EXPECT_EQ(next->getChildrenCount(), 0u);
}

TEST(NodeGeometry, LayersIgnoreTheirAnchorAndFillTheScreen) {
    Harness h({.frameWidth = 2048, .frameHeight = 1536});
    const Size visible{1280.0f * 2048 / 1536, 1280.0f};
    auto scene = Scene::create();
    auto layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), kDesignCanvas) << "a layer on no canvas yet";
    scene->addChild(layer);
    h.director().runWithScene(scene);
    h.frames(1);
    EXPECT_FLOAT_EQ(layer->getContentSize().width, visible.width);
    EXPECT_FLOAT_EQ(layer->getContentSize().height, visible.height);
    EXPECT_EQ(layer->getBoundingBox().origin, Vec2(0, 0));
    EXPECT_EQ(scene->getContentSize(), visible);
}

// Where a node joins a tree decides the size it takes: full-screen scenes and layers take the
// canvas of the tree they join, nested or not; sized nodes keep their size.
TEST(NodeGeometry, FullScreenLayersTakeTheCanvasOfTheTreeTheyJoin) {
    Harness h({.frameWidth = 2560, .frameHeight = 1280});
    const Size visible{2560, 1280};
    auto scene = Scene::create();
    h.director().runWithScene(scene);
    h.frames(1);
    ASSERT_EQ(scene->getContentSize(), visible);

    // Built off the stage, then added: the whole subtree follows.
    auto outer = Layer::create();
    auto inner = Layer::create();
    auto holder = Node::create();
    auto deep = LayerColor::create({1, 2, 3, 255});
    auto sized = LayerColor::create({1, 2, 3, 255}, 300, 200);
    auto resized = Layer::create();
    resized->setContentSize({640, 480});
    outer->addChild(inner);
    inner->addChild(holder);
    holder->addChild(deep);
    holder->addChild(sized);
    outer->addChild(resized);
    EXPECT_EQ(deep->getContentSize(), kDesignCanvas) << "the tree is on no canvas yet";
    scene->addChild(outer);
    for (Node* n : std::vector<Node*>{outer.get(), inner.get(), deep.get()})
        EXPECT_EQ(n->getContentSize(), visible);
    EXPECT_EQ(holder->getContentSize(), Size()) << "a plain node keeps its size";
    EXPECT_EQ(sized->getContentSize(), Size(300, 200));
    EXPECT_EQ(resized->getContentSize(), Size(640, 480));
    EXPECT_FALSE(resized->fillsCanvas());

    // Added to a tree that is on the canvas already.
    auto late = LayerColor::create({4, 5, 6, 255});
    holder->addChild(late);
    EXPECT_EQ(late->getContentSize(), visible);

    // A tree whose root is a plain node has no canvas: its layers keep what they have.
    auto loose = Node::create();
    auto unplaced = Layer::create();
    loose->addChild(unplaced);
    EXPECT_EQ(unplaced->getContentSize(), kDesignCanvas);
}

struct ScheduleFixture : ::testing::Test {
    Harness h;
    RefPtr<Scene> scene = Scene::create();
    void SetUp() override {
        h.director().runWithScene(scene);
        h.frames(1);
    }
};

TEST_F(ScheduleFixture, IntervalRepeatAndDelay) {
    std::vector<double> every, limited, once;
    scene->schedule([&](float) { every.push_back(h.time()); }, "every", 0.5f);
    scene->schedule([&](float) { limited.push_back(h.time()); }, "limited", 0.25f, 2);
    scene->scheduleOnce([&](float) { once.push_back(h.time()); }, 0.7f, "once");
    double t0 = h.time();
    h.advance(2.0);
    ASSERT_EQ(every.size(), 4u);
    EXPECT_NEAR(every[0] - t0, 0.5, 0.01);
    ASSERT_EQ(limited.size(), 3u) << "first call plus two repeats";
    EXPECT_NEAR(limited[2] - t0, 0.75, 0.01);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0] - t0, 0.7, 0.01);
    EXPECT_FALSE(scene->isScheduled("once"));
}

TEST_F(ScheduleFixture, ScheduleMayUnscheduleItselfAndStopsWithItsNode) {
    int self = 0, child = 0;
    scene->schedule(
        [&](float) {
            ++self;
            scene->unschedule("self");
        },
        "self");
    auto n = Node::create();
    scene->addChild(n);
    n->schedule([&](float) { ++child; }, "tick");
    h.frames(5);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(child, 5);
    n->removeFromParent();
    h.frames(5);
    EXPECT_EQ(child, 5);
}

TEST_F(ScheduleFixture, NoScheduleFiresOnceItsNodeHasLeftTheStage) {
    // Taken off the stage without cleanup (to be put back later), from its own schedule: the
    // node's later schedules wait for it to come back, in this frame too.
    auto n = Node::create();
    scene->addChild(n);
    int later = 0;
    n->scheduleOnce([&](float) { n->removeFromParent(false); }, 0, "leave");
    n->schedule([&](float) { ++later; }, "later");
    h.frames(2);
    EXPECT_EQ(later, 0);
    scene->addChild(n);
    h.frames(2);
    EXPECT_EQ(later, 2);
}

}  // namespace
