// TTF labels: text rendered into a sprite texture, drawn headless, and missing fonts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/text/label.h"
#include "tests/engine/render/gl_test_support.h"

namespace px::test {
namespace {

// System fonts stand in for the game's fonts; the asset root is their folder.
constexpr const char* kFontRoot = "/usr/share/fonts/truetype";
// Both paths are relative to kFontRoot, since absolute font paths are refused.
constexpr const char* kChineseFont = "droid/DroidSansFallbackFull.ttf";
constexpr const char* kLatinFont = "dejavu/DejaVuSans.ttf";

// Collects the log lines written while it lives.
class LogCapture {
  public:
    // The sink holds this object's address, so a capture has to stay where it was built until its
    // destructor removes the sink.
    LogCapture() {
        setLogToStderr(false);
        id_ = addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() {
        removeLogSink(id_);
        // Turns stderr logging on whatever it was before, so captures should not be nested.
        setLogToStderr(true);
    }
    std::vector<std::string> lines;

  private:
    int id_;
};

// Points the asset root at the system fonts for one test and puts the previous root back
// afterwards, so other tests in the process are not affected.
class LabelTest : public GlTest {
  protected:
    void SetUp() override {
        previousRoot_ = FileSystem::assetRoot();
        FileSystem::setAssetRoot(kFontRoot);
        GlTest::SetUp();
    }
    void TearDown() override {
        GlTest::TearDown();
        FileSystem::setAssetRoot(previousRoot_);
    }
    // The label alone in a scene, centred in a size x size target with a 1:1 mapping.
    Frame draw(Label& label, int size = 200) {
        auto scene = Scene::create();
        // Labels have a centre anchor, so this position puts the middle of the text in the middle
        // of the target.
        label.setPosition(float(size) / 2, float(size) / 2);
        scene->addChild(&label);
        Frame f = render(pixelFrame(size, size),
                         [&](Renderer& r) { scene->visit(r, Affine::identity(), 255); });
        // Detaches the label from the temporary scene, so the caller can change it and draw it
        // again in a new one.
        label.removeFromParent();
        return f;
    }

  private:
    std::string previousRoot_;
};

// Pixels differing from black inside and outside a rectangle (y up, max exclusive).
struct Coverage {
    int inside = 0, outside = 0;
};
// Counts every pixel that is not pure black, even a faint glyph edge. The upper bounds are
// exclusive: a box from 52 to 148 covers columns 52 to 147.
Coverage coverage(const Frame& f, Rect r) {
    Coverage c;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            Color4B p = f.at(x, y);
            if (p.r == 0 && p.g == 0 && p.b == 0) continue;
            bool in = x >= r.minX() && x < r.maxX() && y >= r.minY() && y < r.maxY();
            ++(in ? c.inside : c.outside);
        }
    }
    return c;
}

TEST_F(LabelTest, ChineseTextDrawsInsideItsContentRectangle) {
    LogCapture log;
    auto label = Label::createWithTTF("你好", kChineseFont, 48);
    ASSERT_TRUE(label->hasFont());
    EXPECT_EQ(label->getString(), "你好");
    Size size = label->getContentSize();
    // Two square ideographs of a 48-pixel font.
    EXPECT_GE(size.width, 80);
    // Two 48-pixel squares side by side make about 96; the limits leave room for the font's own
    // spacing.
    EXPECT_LE(size.width, 110);
    EXPECT_GE(size.height, 40);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));

    Frame f = draw(*label);
    // The content box around the centre of the 200-pixel target: a width of 96 would run from 52
    // to 148.
    Rect box(100 - size.width / 2, 100 - size.height / 2, size.width, size.height);
    Coverage c = coverage(f, box);
    EXPECT_GT(c.inside, 300) << "the strokes of two characters";
    EXPECT_EQ(c.outside, 0);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(LabelTest, TextColourTintsTheGlyphs) {
    auto label = Label::createWithTTF("Hello", kLatinFont, 40);
    label->setTextColor({255, 0, 0, 255});
    EXPECT_EQ(label->getTextColor(), (Color4B{255, 0, 0, 255}));
    Frame f = draw(*label);
    int red = 0, other = 0;
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x) {
            Color4B p = f.at(x, y);
            if (p.r == 0 && p.g == 0 && p.b == 0) continue;
            // Smoothed edges over black are only darker, such as (128, 0, 0), and still count as
            // red. An untinted white or grey pixel has green and blue and counts as other.
            ++(p.g == 0 && p.b == 0 ? red : other);
        }
    }
    EXPECT_GT(red, 100);
    EXPECT_EQ(other, 0);
}

TEST_F(LabelTest, SetStringResizesAndRedrawsTheSameTexture) {
    auto label = Label::createWithTTF("ab", kLatinFont, 32);
    // Kept to compare addresses later; the label owns the texture.
    Texture* texture = label->getTexture();
    ASSERT_NE(texture, nullptr);
    float narrow = label->getContentSize().width;
    uint64_t version = texture->version();

    label->setString("abcdef");
    EXPECT_EQ(label->getString(), "abcdef");
    // Three times as many letters, but their widths differ, so the test asks only for more than
    // double.
    EXPECT_GT(label->getContentSize().width, narrow * 2);
    EXPECT_EQ(label->getTexture(), texture);
    // The texture object is reused, so a higher version is what shows that its pixels were
    // replaced.
    EXPECT_GT(texture->version(), version);
    EXPECT_EQ(label->getContentSize(), texture->size());

    // Two lines are taller than one.
    float oneLine = label->getContentSize().height;
    label->setString("abc\ndef");
    // A factor of 1.5 proves a second line without relying on the font's exact line spacing.
    EXPECT_GT(label->getContentSize().height, oneLine * 1.5f);

    Frame f = draw(*label);
    EXPECT_GT(f.countOther({0, 0, 0, 255}), 50);
}

TEST_F(LabelTest, EmptyStringDrawsNothingAndKeepsTheLineHeight) {
    auto label = Label::createWithTTF("", kLatinFont, 32);
    EXPECT_TRUE(label->hasFont());
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_GT(label->getContentSize().height, 20);
    // A counting renderer is enough here: the test asks whether a quad is submitted, not what it
    // looks like.
    NullRenderer counter;
    counter.beginFrame({});
    label->visit(counter, Affine::identity(), 255);
    EXPECT_EQ(counter.quadsLastFrame, 0);
}

// One font path that must be refused, with the reason the log has to give.
struct BadFont {
    // Becomes part of the test's name, so it must be unique and use only letters, digits or
    // underscores.
    const char* name;
    const char* path;
    const char* reasonPart;  // part of the log line after the path
    // Found by GoogleTest when it prints the parameter; without it a failure would show the
    // struct's raw bytes.
    friend void PrintTo(const BadFont& c, std::ostream* os) { *os << c.name; }
};

class MissingFontTest : public LabelTest, public ::testing::WithParamInterface<BadFont> {};

TEST_P(MissingFontTest, LogsOneLineAndDrawsNothing) {
    const BadFont& p = GetParam();
    LogCapture log;
    auto label = Label::createWithTTF("你好", p.path, 48);
    // Stops the test on any other count, because the next checks read lines[0].
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(p.path), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(p.reasonPart), std::string::npos) << log.lines[0];
    EXPECT_FALSE(label->hasFont());
    EXPECT_EQ(label->getContentSize(), Size());

    // Changing the text of a fontless label stays quiet and empty.
    label->setString("hello");
    label->setTextColor({1, 2, 3, 255});
    // Still the one line from creation: new text or colour does not report the font again.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(label->getString(), "hello");
    Frame f = draw(*label);
    EXPECT_EQ(f.countOther({0, 0, 0, 255}), 0);
    // The pixel check alone would miss a quad that was submitted but left no visible mark.
    EXPECT_EQ(renderer->quadsLastFrame(), 0);
}

// Each case is refused for a different reason. The "absolute" path names the same file as
// kLatinFont under the root, so it fails for its form and not because the font is missing or
// broken. "directory" exists but is a folder, hence "load" and not "open" in its message.
INSTANTIATE_TEST_SUITE_P(
    Fonts, MissingFontTest,
    ::testing::Values(BadFont{"missingFile", "fonts/zhongyuan.ttf", "Couldn't open"},
                      BadFont{"directory", "droid", "Couldn't load"},
                      BadFont{"absolute", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "absolute"},
                      BadFont{"leavesRoot", "../../../etc/passwd", "leaves"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace px::test
