// A renderer for tests that keeps every quad of the frame it is given. It has no room of its
// own, so sprites hand it whole quads (Renderer::submit).
#pragma once
#include <vector>

#include "engine/core/renderer.h"

namespace pxtest {

struct RecordingRenderer : px::Renderer {
    std::vector<px::Quad> quads;
    void beginFrame(const px::FrameSetup&) override { quads.clear(); }
    void submit(const px::Quad& q) override { quads.push_back(q); }
    void endFrame() override {}
};

}  // namespace pxtest
