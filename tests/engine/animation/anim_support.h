// Shared by the animation tests: a renderer that keeps what it is given.
#pragma once
#include <vector>

#include "engine/core/renderer.h"

namespace px::testing {

class RecordingRenderer : public Renderer {
  public:
    void beginFrame(const FrameSetup&) override { quads.clear(); }
    void submit(const Quad& q) override { quads.push_back(q); }
    void endFrame() override {}
    std::vector<Quad> quads;
};

}  // namespace px::testing
