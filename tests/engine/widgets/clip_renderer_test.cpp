/*
 * Checks clipping at two levels: quads handed straight to a ClipRenderer wrapped round a recording
 * renderer, and a ScrollView rendered as part of a running scene. In both, the recorder keeps the
 * quads that got through, so a test reads their count and corners. Texture coordinates must be cut
 * in the same proportion as positions, or the picture would be squeezed instead of cropped.
 */
#include "engine/widgets/clip_renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/harness/harness.h"
#include "engine/widgets/scroll_view.h"
#include "tests/engine/recording_renderer.h"

using namespace px;

namespace {

using Recording = pxtest::RecordingRenderer;

// An axis-aligned quad over (x0, y0)..(x1, y1) with the usual texture corners.
Quad box(float x0, float y0, float x1, float y1) {
    // Vertices 0 and 3 are opposite corners, so the table below pins a rectangle with just those
    // two. v runs against y: 1 at y0, 0 at y1.
    Quad q;
    q.pos[0] = {x0, y0};
    q.pos[1] = {x1, y0};
    q.pos[2] = {x0, y1};
    q.pos[3] = {x1, y1};
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {0, 0};
    q.uv[3] = {1, 0};
    return q;
}

TEST(ClipRenderer, CutsAxisAlignedQuadsAndTheirTextureCoordinates) {
    struct Case {
        const char* name;
        Quad in;
        bool kept;
        Vec2 pos0, pos3, uv0, uv3;
    };
    Quad flipped = box(100, 0, 0, 100);  // mirrored: vertex 0 on the right
    Quad rotated = box(0, 0, 100, 100);
    rotated.pos[1] = {50, 50};
    // In "right half out" x runs 50..150 and is cut at 100, halfway, so u at vertex 3 drops from 1
    // to 0.5. Sharing just an edge leaves no area, so that quad is dropped.
    const std::vector<Case> cases = {
        {"inside", box(10, 10, 90, 90), true, {10, 10}, {90, 90}, {0, 1}, {1, 0}},
        {"outside", box(200, 0, 300, 100), false, {}, {}, {}, {}},
        {"touching an edge only", box(100, 0, 200, 100), false, {}, {}, {}, {}},
        {"right half out", box(50, 0, 150, 100), true, {50, 0}, {100, 100}, {0, 1}, {0.5f, 0}},
        {"corner", box(-50, 50, 50, 150), true, {0, 50}, {50, 100}, {0.5f, 1}, {1, 0.5f}},
        {"mirrored", flipped, true, {100, 0}, {0, 100}, {0, 1}, {1, 0}},
        {"not aligned, passed whole", rotated, true, {0, 0}, {100, 100}, {0, 1}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recording out;
        ClipRenderer clip(out, Rect(0, 0, 100, 100));
        clip.submit(c.in);
        ASSERT_EQ(out.quads.size(), c.kept ? 1u : 0u);
        if (!c.kept) continue;
        const Quad& q = out.quads[0];
        EXPECT_EQ(q.pos[0], c.pos0);
        EXPECT_EQ(q.pos[3], c.pos3);
        EXPECT_EQ(q.uv[0], c.uv0);
        EXPECT_EQ(q.uv[3], c.uv3);
    }
    // A mirrored quad cut on its right keeps its orientation.
    Recording out;
    // Vertex 0 is at x = 100 with u = 0; the cut at 60 lies 40 of 100 units towards vertex 1,
    // giving u = 0.4.
    ClipRenderer clip(out, Rect(0, 0, 60, 100));
    clip.submit(flipped);
    ASSERT_EQ(out.quads.size(), 1u);
    EXPECT_EQ(out.quads[0].pos[0], Vec2(60, 0));
    EXPECT_EQ(out.quads[0].pos[1], Vec2(0, 0));
    EXPECT_FLOAT_EQ(out.quads[0].uv[0].x, 0.4f);
    EXPECT_FLOAT_EQ(out.quads[0].uv[1].x, 1.0f);
}

TEST(ClipRenderer, ScrollViewDrawsOnlyInsideItsRectangle) {
    Harness h;
    auto scene = Scene::create();
    auto view = ScrollView::create({400, 300});
    view->setPosition(100, 100);
    view->setContainerSize({1000, 300});
    auto inside = Sprite::createSolid({100, 100}, {255, 0, 0});
    inside->setPosition(150, 150);
    auto across = Sprite::createSolid({100, 100}, {0, 255, 0});
    across->setPosition(400, 150);  // spans 350..450: half outside
    auto beyond = Sprite::createSolid({100, 100}, {0, 0, 255});
    beyond->setPosition(800, 150);
    for (Sprite* s : {inside.get(), across.get(), beyond.get()}) view->getContainer()->addChild(s);
    scene->addChild(view);
    h.director().runWithScene(scene);
    h.frames(1);

    Recording rec;
    h.director().render(rec, 1920, 1280);
    ASSERT_EQ(rec.quads.size(), 2u);
    // View origin 100 plus centre 150 minus half the size 50 gives 200. The second sprite would
    // span 450..550 and is cut at the view's right edge, 500.
    EXPECT_EQ(rec.quads[0].pos[0], Vec2(200, 200));
    EXPECT_EQ(rec.quads[1].pos[0], Vec2(450, 200));
    EXPECT_EQ(rec.quads[1].pos[3], Vec2(500, 300));

    view->setContentOffset({-400, 0});
    h.director().render(rec, 1920, 1280);
    ASSERT_EQ(rec.quads.size(), 2u);  // inside has left, across and beyond are cut
    // The green sprite now spans 50..150 and loses its left half at x = 100.
    EXPECT_EQ(rec.quads[0].pos[0], Vec2(100, 200));
    EXPECT_EQ(rec.quads[0].pos[3], Vec2(150, 300));

    view->setClippingToBounds(false);
    h.director().render(rec, 1920, 1280);
    EXPECT_EQ(rec.quads.size(), 3u);
}

}  // namespace
