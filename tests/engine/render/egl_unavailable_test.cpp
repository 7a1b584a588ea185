// With no EGL driver to be found, asking for a headless context gives a reason instead of
// crashing. This program must not touch EGL before its tests run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gl_context.h"
#include "engine/render/gles_renderer.h"

namespace px {
namespace {

TEST(EglUnavailableTest, CreateFailsWithAReason) {
    // The EGL loader reads its driver list at its first call: point it at nothing.
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/pebblox-no-egl.json", 1);
    std::string error;
    auto context = EglSurfacelessContext::create(&error);
    EXPECT_EQ(context, nullptr);
    EXPECT_NE(error.find("surfaceless"), std::string::npos) << error;
    EXPECT_EQ(gl::currentContextId(), 0u);
}

TEST(EglUnavailableTest, RendererWithoutAContextIsNotOk) {
    GlesRenderer renderer;
    EXPECT_FALSE(renderer.ok());
    EXPECT_NE(renderer.error().find("no current GL context"), std::string::npos)
        << renderer.error();
    // Frames on a renderer that is not ok do nothing.
    renderer.beginFrame({});
    renderer.submit({});
    renderer.endFrame();
    EXPECT_EQ(renderer.drawCallsLastFrame(), 0);
    EXPECT_EQ(renderer.quadsLastFrame(), 0);
}

}  // namespace
}  // namespace px
