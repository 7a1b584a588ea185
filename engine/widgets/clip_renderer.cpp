/*
 * Cuts quads to a rectangle before handing them on, and tells whether a node is hidden by itself
 * or by an ancestor. submit() compares the quad's bounding box with the rectangle, then drops the
 * quad, passes it unchanged, or sends a smaller copy. The copy is built by interpolating positions
 * and texture coordinates with the same parameters, so the picture does not stretch.
 */
#include "engine/widgets/clip_renderer.h"

#include <algorithm>

#include "engine/core/node.h"

namespace px {

bool isShownInTree(const Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

namespace {
Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}
}  // namespace

void ClipRenderer::submit(const Quad& q) {
    float x0 = std::min({q.pos[0].x, q.pos[1].x, q.pos[2].x, q.pos[3].x});
    float x1 = std::max({q.pos[0].x, q.pos[1].x, q.pos[2].x, q.pos[3].x});
    float y0 = std::min({q.pos[0].y, q.pos[1].y, q.pos[2].y, q.pos[3].y});
    float y1 = std::max({q.pos[0].y, q.pos[1].y, q.pos[2].y, q.pos[3].y});
    float cx0 = std::max(x0, clip_.minX()), cx1 = std::min(x1, clip_.maxX());
    float cy0 = std::max(y0, clip_.minY()), cy1 = std::min(y1, clip_.maxY());
    if (cx0 >= cx1 || cy0 >= cy1) return;  // nothing inside
    if (cx0 == x0 && cx1 == x1 && cy0 == y0 && cy1 == y1) {
        out_.submit(q);
        return;
    }
    // Axis-aligned: bottom and top edges horizontal, left and right edges vertical.
    bool aligned = q.pos[0].y == q.pos[1].y && q.pos[2].y == q.pos[3].y &&
                   q.pos[0].x == q.pos[2].x && q.pos[1].x == q.pos[3].x;
    // Signed on purpose: a quad flipped sideways has a negative w, one flipped upside down a
    // negative h.
    float w = q.pos[1].x - q.pos[0].x, h = q.pos[2].y - q.pos[0].y;
    if (!aligned || w == 0 || h == 0) {
        out_.submit(q);
        return;
    }
    // Parameters of the kept part along the quad's own edges (0..1 from vertex 0).
    float s0 = (cx0 - q.pos[0].x) / w, s1 = (cx1 - q.pos[0].x) / w;
    float t0 = (cy0 - q.pos[0].y) / h, t1 = (cy1 - q.pos[0].y) / h;
    // On a flipped quad the smaller coordinate has the larger parameter. With pos[0].x = 100,
    // pos[1].x = 0 and a clip starting at 30, s0 is 0.7 and s1 is 0; after the swap vertex 0 keeps
    // its own corner and the flip survives.
    if (w < 0) std::swap(s0, s1);
    if (h < 0) std::swap(t0, t1);
    auto at = [&](float s, float t, Vec2& pos, Vec2& uv) {
        pos = lerp(lerp(q.pos[0], q.pos[1], s), lerp(q.pos[2], q.pos[3], s), t);
        uv = lerp(lerp(q.uv[0], q.uv[1], s), lerp(q.uv[2], q.uv[3], s), t);
    };
    Quad c = q;
    at(s0, t0, c.pos[0], c.uv[0]);
    at(s1, t0, c.pos[1], c.uv[1]);
    at(s0, t1, c.pos[2], c.uv[2]);
    at(s1, t1, c.pos[3], c.uv[3]);
    out_.submit(c);
}

}  // namespace px
