// The SDL window context, headless through SDL's offscreen video driver.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/render/gl_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/sdl_gl_context.h"
#include "tests/engine/render/gl_test_support.h"

namespace px::test {
namespace {

class SdlGlContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One window for the whole process, never closed: closing the last GL window makes
        // SDL unload the GL driver, and what the driver still holds then shows up as leaks
        // under the sanitizers although it is not ours.
        static SDL_Window* const shared = [] {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return static_cast<SDL_Window*>(nullptr);
            SdlGlContext::setWindowAttributes();
            return SDL_CreateWindow("render test", 0, 0, 64, 48, SDL_WINDOW_OPENGL);
        }();
        window = shared;
        if (!window) GTEST_SKIP() << "no SDL GL window: " << SDL_GetError();
    }
    SDL_Window* window = nullptr;
};

TEST_F(SdlGlContextTest, DrawsIntoTheWindowFramebuffer) {
    std::string error;
    auto context = SdlGlContext::create(window, &error);
    ASSERT_TRUE(context) << error;
    EXPECT_EQ(gl::currentContextId(), context->id());
    EXPECT_EQ(context->drawableWidth(), 64);
    EXPECT_EQ(context->drawableHeight(), 48);
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    EXPECT_EQ(alphaBits, 8);
    {
        GlesRenderer renderer;
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        renderer.beginFrame(pixelFrame(64, 48, {0, 0, 255, 255}));
        renderer.submit(rectQuad(0, 0, 32, 48, {255, 0, 0, 255}));
        renderer.endFrame();
        uint8_t left[4] = {}, right[4] = {};
        glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, left);
        glReadPixels(50, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, right);
        EXPECT_TRUE(near({left[0], left[1], left[2], left[3]}, {255, 0, 0, 255}));
        EXPECT_TRUE(near({right[0], right[1], right[2], right[3]}, {0, 0, 255, 255}));
        context->swapBuffers();
    }
    uint64_t id = context->id();
    context.reset();
    EXPECT_FALSE(gl::contextAlive(id));
    EXPECT_EQ(gl::currentContextId(), 0u);
}

TEST_F(SdlGlContextTest, NoWindowIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(SdlGlContext::create(nullptr, &error));
    EXPECT_NE(error.find("no window"), std::string::npos) << error;
}

}  // namespace
}  // namespace px::test
