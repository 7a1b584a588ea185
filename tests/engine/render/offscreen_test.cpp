// Contexts, offscreen targets, PNG files and screenshots.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/sprite.h"
#include "engine/render/gl_context.h"
#include "engine/render/png_io.h"
#include "engine/render/screenshot.h"
#include "engine/resources/image.h"
#include "tests/engine/render/gl_test_support.h"

namespace px::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as stored, which the byte-for-byte PNG comparison relies on. A file
// that can't be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own scratch directory on top of the GL fixture. The process id and the test
// name are both in the path, so test processes running side by side don't write over each other's
// files.
class OffscreenTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        dir = fs::temp_directory_path() /
              ("pebblox_render_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports trouble here instead of throwing, so a directory
        // that can't be removed neither fails the test nor keeps GlTest::TearDown from running.
        std::error_code ec;
        fs::remove_all(dir, ec);
        GlTest::TearDown();
    }
    fs::path dir;
};

TEST_F(OffscreenTest, BothStoragesHoldWhatWasDrawn) {
    for (auto storage :
         {OffscreenTarget::Storage::Texture, OffscreenTarget::Storage::Renderbuffer}) {
        // Width and height differ, so swapping them, or using the wrong row stride, would move the
        // pixels checked below.
        OffscreenTarget target(5, 3, storage);
        ASSERT_TRUE(target.ok()) << target.error();
        EXPECT_EQ(target.colorTexture() != 0, storage == OffscreenTarget::Storage::Texture);
        target.bind();
        renderer->beginFrame(pixelFrame(5, 3, {1, 2, 3, 255}));
        // Design y grows upward: in a frame 3 high, y = 2 is the top row.
        renderer->submit(rectQuad(0, 2, 1, 1, {250, 0, 0, 255}));  // top-left pixel
        renderer->endFrame();
        std::vector<uint8_t> px = target.readPixels();
        target.unbind();
        ASSERT_EQ(px.size(), 5u * 3 * 4);
        // Rows come top first: the first pixel is the top-left one.
        EXPECT_EQ(px[0], 250);
        EXPECT_EQ(px[1], 0);
        // Byte 4 is the red of the second pixel in the top row, already background, so the quad
        // covered just one pixel.
        EXPECT_EQ(px[4], 1);
        // Row 2, column 4 is the last pixel of the 5 x 3 picture: (2 * 5 + 4) * 4 + 2 = 58, its
        // blue byte, which holds the background's 3.
        EXPECT_EQ(px[(2 * 5 + 4) * 4 + 2], 3);
    }
}

TEST_F(OffscreenTest, UnsupportedSizeIsRefusedWithAReason) {
    // One case each for a zero side, a negative side and a side of 1048576, far past what the
    // target accepts.
    for (auto [w, h] : {std::pair{0, 10}, std::pair{10, -1}, std::pair{1 << 20, 4}}) {
        OffscreenTarget target(w, h);
        EXPECT_FALSE(target.ok());
        EXPECT_NE(target.error().find("size"), std::string::npos) << target.error();
    }
}

TEST_F(OffscreenTest, UnbindRestoresThePreviousFramebuffer) {
    OffscreenTarget outer(4, 4), inner(4, 4);
    // Binding the outer target first makes the framebuffer to return to a non-zero one. An unbind
    // that merely bound framebuffer 0 would then be caught.
    outer.bind();
    GLint before = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    inner.bind();
    inner.unbind();
    GLint after = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    outer.unbind();
    EXPECT_EQ(before, after);
    EXPECT_NE(before, 0);
}

TEST_F(OffscreenTest, PngWrittenDecodesToTheSamePixels) {
    const int w = 37, h = 23;  // odd sizes catch row-stride mistakes
    std::vector<uint8_t> px(w * h * 4);
    // The values vary in all four channels, alpha included, so a writer or reader that dropped or
    // premultiplied alpha would not give the same bytes back. For example, i = 3, the first alpha,
    // is 111, and i = 7 is (259 + 1) & 0xff = 4.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37 + i / 7) & 0xff);
    fs::path file = dir / "pattern.png";
    std::string error;
    ASSERT_TRUE(writePng(file.string(), w, h, px, &error)) << error;
    std::vector<uint8_t> bytes = readFile(file);
    ImageResult decoded = decodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.image.width, w);
    EXPECT_EQ(decoded.image.height, h);
    EXPECT_EQ(decoded.image.rgba, px);

    // The file depends only on the pixels.
    fs::path second = dir / "again.png";
    ASSERT_TRUE(writePng(second.string(), w, h, px, &error)) << error;
    EXPECT_EQ(readFile(second), bytes);
}

TEST_F(OffscreenTest, PngWriteFailuresAreReported) {
    std::string error;
    // A 4 x 4 picture needs 64 bytes; only 10 are given.
    EXPECT_FALSE(writePng((dir / "short.png").string(), 4, 4, std::vector<uint8_t>(10), &error));
    EXPECT_FALSE(error.empty());
    // Cleared so that the message from the first failure can't satisfy the check on the second,
    // where the parent directories don't exist.
    error.clear();
    EXPECT_FALSE(writePng((dir / "no" / "such" / "dir.png").string(), 1, 1,
                          std::vector<uint8_t>(4, 255), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(OffscreenTest, FixedHeightFrameShowsDesignHeight1280) {
    // Height is fixed at 1280 and the visible width follows the picture's aspect: 300 x 200 shows
    // 1280 * 300 / 200 = 1920 units, and 100 x 100 shows 1280.
    struct Case {
        int w, h;
        float visibleWidth;
    } cases[] = {
        {1920, 1280, 1920}, {300, 200, 1920}, {2560, 1080, 1280 * 2560.f / 1080}, {100, 100, 1280}};
    for (const auto& c : cases) {
        FrameSetup s = fixedHeightFrame(c.w, c.h);
        EXPECT_FLOAT_EQ(s.visibleDesign.size.width, c.visibleWidth);
        EXPECT_FLOAT_EQ(s.visibleDesign.size.height, 1280);
        EXPECT_EQ(s.viewportWidth, c.w);
        EXPECT_EQ(s.viewportHeight, c.h);
    }
}

TEST_F(OffscreenTest, ScreenshotMapsTheSceneLikeTheScreenAndWritesIt) {
    // A 300 x 200 picture shows 1920 x 1280 design units; the left half of the canvas red, a
    // green square in the top-right quarter.
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({255, 0, 0, 255}, 960, 1280));
    auto square = LayerColor::create({0, 255, 0, 255}, 480, 320);
    square->setPosition(1440, 960);
    scene->addChild(square);

    std::vector<uint8_t> px;
    std::string error;
    ASSERT_TRUE(renderScene(*renderer, *scene, 300, 200, px, &error, {0, 0, 255, 255})) << error;
    // One pixel is 6.4 design units, so red ends at x = 960 / 6.4 = 150 and the green square
    // starts at x = 1440 / 6.4 = 225, y = 960 / 6.4 = 150. The points below sit on either side of
    // those edges, with y counted from the bottom.
    Frame f{300, 200, px};
    EXPECT_TRUE(near(f.at(0, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(149, 199), {255, 0, 0, 255}));
    EXPECT_TRUE(near(f.at(150, 100), {0, 0, 255, 255}));
    EXPECT_TRUE(near(f.at(225, 150), {0, 255, 0, 255}));
    EXPECT_TRUE(near(f.at(224, 149), {0, 0, 255, 255}));
    EXPECT_TRUE(near(f.at(299, 199), {0, 255, 0, 255}));

    fs::path file = dir / "shot.png";
    ASSERT_TRUE(
        writeScreenshot(*renderer, *scene, 300, 200, file.string(), &error, {0, 0, 255, 255}))
        << error;
    std::vector<uint8_t> bytes = readFile(file);
    ImageResult decoded = decodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.image.width, 300);
    EXPECT_EQ(decoded.image.height, 200);
    // The scene is drawn a second time for the file, so this also requires both drawings to give
    // identical pixels.
    EXPECT_EQ(decoded.image.rgba, px);
}

// Two contexts: a texture drawn in one and released while the other is current is deleted
// when its own context is current again, and releasing it after its context is gone does
// not touch GL at all.
TEST_F(OffscreenTest, TexturesOutliveTheirContextSafely) {
    std::string error;
    auto second = EglSurfacelessContext::create(&error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(second->id(), context()->id());

    auto deferred = Texture::solid(2, 2, {9, 9, 9, 255});
    auto orphan = Texture::solid(2, 2, {7, 7, 7, 255});
    unsigned deferredName = 0;
    {
        // A renderer belongs to the context that is current when it is made. The block's braces
        // destroy it and its target while the second context is still current.
        ASSERT_TRUE(second->makeCurrent());
        GlesRenderer inSecond;
        ASSERT_TRUE(inSecond.ok()) << inSecond.error();
        OffscreenTarget target(2, 2);
        target.bind();
        inSecond.beginFrame(pixelFrame(2, 2));
        inSecond.submit(rectQuad(0, 0, 2, 2, {}, orphan.get()));
        inSecond.endFrame();
        target.unbind();
        EXPECT_NE(GlesRenderer::glTextureName(*orphan), 0u);
    }
    // Back in the first context; the first renderer draws the other texture.
    ASSERT_TRUE(context()->makeCurrent());
    render(pixelFrame(2, 2),
           [&](Renderer& r) { r.submit(rectQuad(0, 0, 2, 2, {}, deferred.get())); });
    deferredName = GlesRenderer::glTextureName(*deferred);
    ASSERT_NE(deferredName, 0u);
    // Texture names are only meaningful within their own context, and the same number may name
    // something else here. The lookup therefore answers for the current context alone.
    EXPECT_EQ(GlesRenderer::glTextureName(*orphan), 0u) << "a name of another context is not ours";

    // Released while the second context is current: the delete waits for the first.
    ASSERT_TRUE(second->makeCurrent());
    deferred.reset();
    ASSERT_TRUE(context()->makeCurrent());
    // No frame is drawn in between: making the context current is enough to carry out the waiting
    // delete.
    EXPECT_EQ(glIsTexture(deferredName), GL_FALSE);

    // The second context dies first; its texture is released afterwards.
    uint64_t secondId = second->id();
    second.reset();
    EXPECT_FALSE(gl::contextAlive(secondId));
    orphan.reset();
    EXPECT_TRUE(gl::contextAlive(context()->id()));
    // Destroying the second context and then releasing its texture must leave the first one
    // current.
    EXPECT_EQ(gl::currentContextId(), context()->id());
}

TEST_F(OffscreenTest, TextureDrawnByAnotherContextIsUploadedAgainHere) {
    std::string error;
    auto second = EglSurfacelessContext::create(&error);
    ASSERT_TRUE(second) << error;
    auto tex = Texture::solid(2, 2, {0, 200, 0, 255});
    {
        ASSERT_TRUE(second->makeCurrent());
        GlesRenderer inSecond;
        OffscreenTarget target(2, 2);
        target.bind();
        inSecond.beginFrame(pixelFrame(2, 2));
        inSecond.submit(rectQuad(0, 0, 2, 2, {255, 255, 255, 255}, tex.get()));
        inSecond.endFrame();
        target.unbind();
    }
    ASSERT_TRUE(context()->makeCurrent());
    Frame f = render(pixelFrame(2, 2), [&](Renderer& r) {
        r.submit(rectQuad(0, 0, 2, 2, {255, 255, 255, 255}, tex.get()));
    });
    // The upload made in the second context doesn't count here. A texture made in memory keeps its
    // pixels after an upload, so they are still there to send again.
    EXPECT_EQ(renderer->textureUploadsLastFrame(), 1);
    EXPECT_TRUE(near(f.at(1, 1), {0, 200, 0, 255}));
}

// A context made straight through EGL, as a host's GL view makes one, is adopted by a renderer
// made while it is current. Names left in it when the renderer goes are not deleted later.
TEST_F(OffscreenTest, RendererAdoptsAContextMadeElsewhere) {
    EGLDisplay display = eglGetCurrentDisplay();
    ASSERT_NE(display, EGL_NO_DISPLAY);
    const EGLint attribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // No share context is passed, so this context has texture names of its own, apart from the
    // fixture's.
    EGLContext raw = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    ASSERT_NE(raw, EGL_NO_CONTEXT);
    // Made current without any surface, so there is no default framebuffer to draw on and the
    // drawing below goes to an OffscreenTarget.
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, raw));

    auto tex = Texture::solid(2, 2, {0, 0, 200, 255});
    uint64_t adoptedId = 0;
    unsigned name = 0;
    {
        GlesRenderer hosted;
        ASSERT_TRUE(hosted.ok()) << hosted.error();
        // Read after the renderer is made, because making it is what registers the foreign context
        // and gives it an id.
        adoptedId = gl::currentContextId();
        EXPECT_NE(adoptedId, context()->id());
        OffscreenTarget target(4, 4);
        ASSERT_TRUE(target.ok()) << target.error();
        target.bind();
        hosted.beginFrame(pixelFrame(4, 4, {10, 10, 10, 255}));
        // The quad covers the two left columns of four, leaving (3, 3) to show the clear colour.
        hosted.submit(rectQuad(0, 0, 2, 4, {255, 255, 255, 255}, tex.get()));
        hosted.endFrame();
        Frame f{4, 4, target.readPixels()};
        target.unbind();
        EXPECT_TRUE(near(f.at(0, 0), {0, 0, 200, 255}));
        EXPECT_TRUE(near(f.at(3, 3), {10, 10, 10, 255}));
        name = GlesRenderer::glTextureName(*tex);
        EXPECT_NE(name, 0u);
    }
    // The EGL context still exists and is still current; only the engine's record of it ended with
    // the renderer.
    EXPECT_FALSE(gl::contextAlive(adoptedId));
    tex.reset();  // its name belongs to a context the engine no longer knows: left alone
    // This asks the raw context, so it must run before the fixture's context is made current
    // again.
    EXPECT_EQ(glIsTexture(name), GL_TRUE);

    // EGL puts off destroying a context while it is current, so the switch comes first. The
    // texture left behind goes with its context.
    ASSERT_TRUE(context()->makeCurrent());
    eglDestroyContext(display, raw);
}

}  // namespace
}  // namespace px::test
