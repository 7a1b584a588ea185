// A renderer filter that keeps only what lies inside a rectangle, for views that clip.
#pragma once
#include "engine/core/renderer.h"

namespace px {

class Node;

// Passes quads on to another renderer, cut to a rectangle in design space. Axis-aligned
// quads (sprites that are not rotated, flipped or not) are cut exactly, their texture
// coordinates following the cut; quads wholly outside are dropped; other quads that touch the
// rectangle are passed on whole.
class ClipRenderer : public Renderer {
  public:
    ClipRenderer(Renderer& out, Rect clip) : out_(out), clip_(clip) {}
    void beginFrame(const FrameSetup& setup) override { out_.beginFrame(setup); }
    void submit(const Quad& quad) override;
    void endFrame() override { out_.endFrame(); }
    void prepareTexture(const Texture& texture) override { out_.prepareTexture(texture); }
    const Rect& clip() const { return clip_; }

  private:
    Renderer& out_;
    Rect clip_;
};

// Whether a node and every ancestor are visible.
bool isShownInTree(const Node* n);

}  // namespace px
