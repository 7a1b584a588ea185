// Every kind of broken picture, atlas, frame name and property list: one log line naming the
// file and the reason, and a placeholder or nothing for the caller.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/resources/image.h"
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::solidPng;
using testing::TempAssets;

const std::string kAtlasHead = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";

// A valid atlas with the single 4 x 4 frame "f.png". The texture name goes in as it is, without
// XML escaping, and is resolved against the atlas's folder: "nopic.png" in an atlas under res/
// means res/nopic.png.
std::string goodAtlas(const std::string& texture) {
    return kAtlasHead + "<key>texture</key><string>" + texture +
           "</string><key>frames</key><dict><key>f.png</key><dict><key>x</key><integer>0"
           "</integer><key>y</key><integer>0</integer><key>w</key><integer>4</integer>"
           "<key>h</key><integer>4</integer></dict></dict></dict></plist>";
}

// Works on its own copy, so the caller's picture stays whole for the next case. Half a PNG still
// begins with the PNG signature, which is why these cases expect "bad PNG" and not "not a PNG".
std::vector<uint8_t> halfOf(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// One row of the table. The loop runs setup first, then starts capturing the log, then runs use,
// so only what use logs is compared with path and reason.
struct BadAsset {
    const char* name;
    // Writes the files the case needs; it does nothing where the point is a missing file or a
    // refused path.
    std::function<void(const TempAssets&)> setup;
    // Runs the call and checks that the caller got a placeholder or nothing.
    std::function<void()> use;
    const char* path;    // the log line names it
    const char* reason;  // and says this
};

// A failed ASSERT leaves only this helper, not the calling test, so the loop still goes on to
// check the log. The width check makes sure the placeholder takes up room.
void expectPlaceholderSprite(RefPtr<Sprite> s) {
    ASSERT_TRUE(s);
    ASSERT_NE(s->getTexture(), nullptr);
    EXPECT_TRUE(s->getTexture()->isPlaceholder());
    EXPECT_GT(s->getContentSize().width, 0);
}

// A refused atlas must leave no trace: no frames and no entry as loaded. The count of zero holds
// only because each case has services of its own.
void expectNoAtlas(const char* path) {
    EXPECT_FALSE(services().frames().addSpriteFramesWithFile(path));
    EXPECT_EQ(services().frames().frameCount(), 0u);
    EXPECT_FALSE(services().frames().isAtlasLoaded(path));
}

TEST(BadAssets, EachGivesOneLogLineAndAPlaceholderOrNothing) {
    // Some setup lambdas capture this by reference, so it must be declared before the table and
    // outlive it.
    const std::vector<uint8_t> png = solidPng(8, 8, 1, 2, 3);
    const BadAsset cases[] = {
        // Pictures.
        {"missing picture", [](auto&) {},
         [] { expectPlaceholderSprite(loadSprite(px::services().textures(), "res/none.png")); },
         "res/none.png", "file not found"},
        {"empty picture", [](auto& a) { a.write("res/empty.png", ""); },
         [] { expectPlaceholderSprite(loadSprite(px::services().textures(), "res/empty.png")); },
         "res/empty.png", "empty file"},
        {"truncated picture", [&](auto& a) { a.writeBytes("res/cut.png", halfOf(png)); },
         [] { expectPlaceholderSprite(loadSprite(px::services().textures(), "res/cut.png")); },
         "res/cut.png", "bad PNG"},
        {"malformed picture", [](auto& a) { a.write("res/text.png", "just some text"); },
         [] { expectPlaceholderSprite(loadSprite(px::services().textures(), "res/text.png")); },
         "res/text.png", "not a PNG"},
        {"picture outside the root", [](auto&) {},
         [] { expectPlaceholderSprite(loadSprite(px::services().textures(), "../outside.png")); },
         "../outside.png", "leaves the asset root"},
        {"picture that is a directory", [](auto& a) { a.mkdir("res/dir.png"); },
         [] { expectPlaceholderSprite(loadSprite(px::services().textures(), "res/dir.png")); },
         "res/dir.png", "not a regular file"},
        // Atlases.
        {"missing atlas", [](auto&) {}, [] { expectNoAtlas("res/none.plist"); }, "res/none.plist",
         "file not found"},
        {"empty atlas", [](auto& a) { a.write("res/empty.plist", ""); },
         [] { expectNoAtlas("res/empty.plist"); }, "res/empty.plist", "empty file"},
        {"truncated atlas",
         [&](auto& a) {
             std::string full = goodAtlas("a.png");
             a.write("res/cut.plist", full.substr(0, full.size() / 2));
         },
         [] { expectNoAtlas("res/cut.plist"); }, "res/cut.plist", "line 1"},
        {"atlas without frames",
         [](auto& a) {
             a.write("res/nof.plist", kAtlasHead +
                                          "<key>texture</key><string>a.png</string>"
                                          "</dict></plist>");
         },
         [] { expectNoAtlas("res/nof.plist"); }, "res/nof.plist", "missing 'frames'"},
        {"atlas without texture",
         [](auto& a) {
             // The frames dict is present though empty, so the missing texture is the only thing
             // left to complain about.
             a.write("res/not.plist", kAtlasHead + "<key>frames</key><dict/></dict></plist>");
         },
         [] { expectNoAtlas("res/not.plist"); }, "res/not.plist", "missing 'texture'"},
        {"atlas whose root is an array",
         [](auto& a) { a.write("res/arr.plist", "<plist version=\"1.0\"><array/></plist>"); },
         [] { expectNoAtlas("res/arr.plist"); }, "res/arr.plist", "expected <dict> at root"},
        {"atlas picture outside the root",
         [](auto& a) { a.write("res/esc.plist", goodAtlas("../../secret.png")); },
         [] { expectNoAtlas("res/esc.plist"); }, "res/esc.plist", "leaves the asset root"},
        {"atlas outside the root", [](auto&) {}, [] { expectNoAtlas("../x.plist"); }, "../x.plist",
         "leaves the asset root"},
        {"atlas with a missing picture",
         [](auto& a) { a.write("res/nopic.plist", goodAtlas("nopic.png")); },
         [] {
             // The atlas itself is sound, so adding it succeeds and only the picture is reported:
             // the log line names res/nopic.png, not the plist.
             ASSERT_TRUE(services().frames().addSpriteFramesWithFile("res/nopic.plist"));
             RefPtr<Sprite> s = spriteFromFrame(px::services().frames(), "f.png");
             ASSERT_NE(s->getTexture(), nullptr);
             EXPECT_TRUE(s->getTexture()->isPlaceholder());
             // The size comes from the frame's rectangle in the atlas, not from the placeholder,
             // so layouts keep their measures when a picture is missing.
             EXPECT_EQ(s->getContentSize(), Size(4, 4));
         },
         "res/nopic.png", "file not found"},
        {"atlas with a damaged picture",
         [&](auto& a) {
             // Here the picture exists but cannot be decoded. As with a missing picture, the atlas
             // still loads and its frame carries the placeholder.
             a.write("res/badpic.plist", goodAtlas("badpic.png"));
             a.writeBytes("res/badpic.png", halfOf(png));
         },
         [] {
             ASSERT_TRUE(services().frames().addSpriteFramesWithFile("res/badpic.plist"));
             EXPECT_TRUE(
                 services().frames().getSpriteFrameByName("f.png")->texture()->isPlaceholder());
         },
         "res/badpic.png", "bad PNG"},
        // Frame names.
        {"unknown frame name", [](auto&) {},
         [] { expectPlaceholderSprite(spriteFromFrame(px::services().frames(), "nothing.png")); },
         "nothing.png", "not found"},
        // Property lists.
        {"missing property list", [](auto&) {},
         [] { EXPECT_TRUE(readPlistDict("res/none.plist").empty()); }, "res/none.plist",
         "file not found"},
        {"empty property list", [](auto& a) { a.write("res/empty.plist", ""); },
         [] { EXPECT_TRUE(readPlistArray("res/empty.plist").empty()); }, "res/empty.plist",
         "empty file"},
        {"truncated property list",
         [](auto& a) { a.write("res/cut.plist", "<plist version=\"1.0\"><dict><key>a</key>"); },
         [] { EXPECT_TRUE(readPlistDict("res/cut.plist").empty()); }, "res/cut.plist", "line 1"},
        {"malformed property list",
         [](auto& a) {
             a.write("res/bad.plist",
                     "<plist version=\"1.0\">\n<dict>\n<key>a</key>\n</dict>\n</plist>");
         },
         [] { EXPECT_TRUE(readPlistDict("res/bad.plist").empty()); }, "res/bad.plist",
         "line 3: key 'a' without value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Services fresh;  // each case starts from empty caches
        // The use lambdas capture nothing and reach the caches through services(). The services
        // are declared first and so outlive the director built on them.
        Director director(fresh);
        TempAssets assets;
        c.setup(assets);
        // Starts after setup, so that nothing logged while the files are written can count towards
        // the one expected line.
        LogCapture log;
        c.use();
        // Must be an ASSERT: with no line captured, lines()[0] below would read past the end. A
        // failure here ends the whole test, and later cases do not run.
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find(c.path), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
    }
}

TEST(BadAssets, DamagedCopiesLoadOrFailCleanly) {
    // Every copy either reads as a well-formed result or gives an error naming the file;
    // nothing may crash or read out of bounds (the sanitizer build checks the latter).
    std::vector<uint8_t> png = testing::encodePng([] {
        testing::PngPicture s;
        s.width = 9;
        s.height = 7;
        s.colorType = 3;  // palette
        s.paletteRgb = {255, 0, 0, 0, 255, 0};
        // One alpha value for two colours: in PNG, palette entries without an alpha value are
        // opaque, so only the red entry is half transparent.
        s.paletteAlpha = {128};
        // 9 x 7 = 63 samples that alternate between the two palette entries.
        for (int i = 0; i < 63; ++i) s.samples.push_back(uint16_t(i % 2));
        return s;
    }());
    int decoded = 0;
    for (const auto& copy : testing::damagedCopies(png, 300, 11)) {
        ImageResult r = decodePng(copy.data(), copy.size());
        if (r.ok()) {
            ++decoded;
            ASSERT_GT(r.image.width, 0);
            // Four bytes per pixel. The casts come before the multiplication, so large dimensions
            // from a damaged header cannot overflow int.
            ASSERT_EQ(r.image.rgba.size(), size_t(r.image.width) * size_t(r.image.height) * 4);
        } else {
            ASSERT_FALSE(r.error.empty());
            // A failed decode must not hand out a partly filled picture beside its error.
            ASSERT_TRUE(r.image.rgba.empty());
        }
    }
    // At least one copy has to fail, or the error branch above was never tried.
    EXPECT_LT(decoded, 300);

    std::string atlas = goodAtlas("a.png");
    std::vector<uint8_t> atlasBytes(atlas.begin(), atlas.end());
    int parsed = 0;
    for (const auto& copy : testing::damagedCopies(atlasBytes, 300, 12)) {
        PlistResult r = parsePlist(std::string(copy.begin(), copy.end()), "res/x.plist");
        if (r.ok()) {
            ++parsed;
            AtlasData a = parseAtlas(r.value, "res/x.plist");
            // Damage may leave a valid property list that is no longer a valid atlas; that is an
            // accepted outcome, and there are no frames to check.
            if (!a.ok()) continue;
            ASSERT_FALSE(a.texturePath.empty());
            for (const auto& f : a.frames) {
                // Every frame that survives parsing must have a real area and start inside the
                // picture. The right and bottom limits are not checked, because parseAtlas gets
                // only the property list and cannot know the picture's size.
                ASSERT_GT(f.rect.size.width, 0);
                ASSERT_GT(f.rect.size.height, 0);
                ASSERT_GE(f.rect.minX(), 0);
                ASSERT_GE(f.rect.minY(), 0);
            }
        } else {
            // rfind with start position 0 can match only at the beginning, so this demands that
            // the message starts with the file name.
            ASSERT_EQ(r.error.rfind("res/x.plist: ", 0), 0u) << r.error;
        }
    }
    EXPECT_LT(parsed, 300);
}

}  // namespace
}  // namespace px
