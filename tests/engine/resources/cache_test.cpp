/*
 * Runs the texture cache and the sprite frame cache on real files in a temporary asset folder.
 * Small helpers build atlas property lists as text; the caches read them, load the picture beside
 * each atlas and hand out frames and sprites, which the tests compare by pointer, size and drawn
 * quad. Much of it is about lifetime: the texture cache keeps what it loaded until it is removed
 * by key or swept as unused, while sprites and frames hold their textures. The last test checks
 * path handling in the parser alone, without any files.
 */
#include <gtest/gtest.h>

#include "engine/core/sprite.h"
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "engine/services/services.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::solidPng;
using testing::TempAssets;

// The body goes in as it is and must be exactly one complete element, as the root of the property
// list.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

// The extra text is placed inside the dict after the four numbers, for optional keys such as
// sourceW or offsetX. Nothing is checked, so a test can ask for an empty or oversized rectangle.
std::string frameDict(int x, int y, int w, int h, const std::string& extra = {}) {
    return "<dict><key>x</key><integer>" + std::to_string(x) + "</integer><key>y</key><integer>" +
           std::to_string(y) + "</integer><key>w</key><integer>" + std::to_string(w) +
           "</integer><key>h</key><integer>" + std::to_string(h) + "</integer>" + extra + "</dict>";
}

// The frames argument is a plain sequence of key and dict pairs, and may be empty. The texture
// name is taken relative to the folder of the atlas.
std::string atlas(const std::string& texture, const std::string& frames) {
    return plist("<dict><key>texture</key><string>" + texture + "</string><key>frames</key><dict>" +
                 frames + "</dict></dict>");
}

// gtest builds a new fixture for each test, so every test starts with an empty folder and empty
// caches. The services are declared after the assets and so are destroyed before them.
class CacheTest : public ::testing::Test {
  protected:
    TempAssets assets;
    Services services;
    TextureCache& textures() { return services.textures(); }
    SpriteFrameCache& frames() { return services.frames(); }
};

TEST_F(CacheTest, TexturesAreLoadedOnceByCleanedPath) {
    assets.writeBytes("res/image/a.png", solidPng(3, 2, 10, 20, 30, 40));
    LogCapture log;
    RefPtr<Texture> t = textures().addImage("res/image/a.png");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->name(), "res/image/a.png");
    // Pixels are stored as RGBA bytes, so the first four are the colour the picture was made with,
    // alpha last.
    EXPECT_EQ(std::vector<uint8_t>(t->pixels().begin(), t->pixels().begin() + 4),
              (std::vector<uint8_t>{10, 20, 30, 40}));
    for (const char* alias :
         {"res/image/a.png", "res/./image//a.png", "res/audio/../image/a.png"}) {
        SCOPED_TRACE(alias);
        // All three spellings reduce to the same key, and both loading and looking up must apply
        // that cleaning; otherwise one file would be held as several textures.
        EXPECT_EQ(textures().addImage(alias).get(), t.get());
        EXPECT_EQ(textures().getTextureForKey(alias).get(), t.get());
    }
    EXPECT_EQ(textures().textureCount(), 1u);
    EXPECT_EQ(log.count(), 0u) << log.joined();

    EXPECT_FALSE(textures().getTextureForKey("res/image/b.png"));
    // The test still holds t, so the removed texture stays alive and its address cannot be reused.
    // That makes the pointer comparison after the reload meaningful.
    EXPECT_TRUE(textures().removeTextureForKey("res/./image/a.png"));
    // A lookup never loads: the file is still on disk, yet the result is null until addImage is
    // called again.
    EXPECT_FALSE(textures().getTextureForKey("res/image/a.png"));
    // Reloaded after removal: a new texture.
    EXPECT_NE(textures().addImage("res/image/a.png").get(), t.get());
}

TEST_F(CacheTest, RemoveUnusedTexturesKeepsTexturesSomethingHolds) {
    for (const char* name : {"held.png", "sprite.png", "frame.png", "unused1.png", "unused2.png"})
        assets.writeBytes(std::string("res/") + name, solidPng(4, 4, 1, 2, 3));
    assets.write("res/atlas.plist", atlas("frame.png", "<key>f.png</key>" + frameDict(0, 0, 2, 2)));

    RefPtr<Texture> held = textures().addImage("res/held.png");
    RefPtr<Sprite> sprite = loadSprite(textures(), "res/sprite.png");
    // Adding the atlas also loads its picture, which is the fifth texture counted below; the frame
    // in the frame cache is what holds it.
    ASSERT_TRUE(frames().addSpriteFramesWithFile("res/atlas.plist"));
    // The returned reference is dropped at once, so the cache is the only holder and the sweep may
    // take this texture.
    textures().addImage("res/unused1.png");
    textures().addImage("res/unused2.png");
    ASSERT_EQ(textures().textureCount(), 5u);

    EXPECT_EQ(textures().removeUnusedTextures(), 2u);
    // The keys are compared in alphabetical order, not in the order of loading.
    EXPECT_EQ(textures().keys(),
              (std::vector<std::string>{"res/frame.png", "res/held.png", "res/sprite.png"}));

    // Once their holders let go, they go too.
    held.reset();
    // The sprite was the only holder of its texture outside the cache, and removing the atlas on
    // the next line does the same for the frame's picture.
    sprite.reset();
    frames().removeSpriteFramesFromFile("res/atlas.plist");
    EXPECT_EQ(textures().removeUnusedTextures(), 3u);
    EXPECT_EQ(textures().textureCount(), 0u);
}

TEST_F(CacheTest, AtlasFramesAreFoundByNameAndGoneAfterRemoval) {
    assets.writeBytes("res/map/atlas.png", solidPng(64, 32, 0, 0, 255));
    assets.write(
        "res/map/atlas.plist",
        atlas("atlas.png",
              "<key>rabbit1.png</key>" + frameDict(0, 0, 20, 30) + "<key>trimmed.png</key>" +
                  frameDict(32, 4, 10, 12,
                            "<key>sourceW</key><integer>16</integer><key>sourceH</key>"
                            "<integer>20</integer><key>offsetX</key><integer>2</integer>"
                            "<key>offsetY</key><integer>3</integer>")));
    LogCapture log;
    ASSERT_TRUE(frames().addSpriteFramesWithFile("res/map/atlas.plist"));
    EXPECT_EQ(log.count(), 0u) << log.joined();
    // Atlas paths are cleaned like picture paths, so the extra "./" still finds the loaded atlas.
    EXPECT_TRUE(frames().isAtlasLoaded("res/map/./atlas.plist"));
    EXPECT_EQ(frames().frameCount(), 2u);

    struct Expect {
        const char* name;
        Rect rect;
        Size source;
        Vec2 offset;
    } expected[] = {{"rabbit1.png", Rect(0, 0, 20, 30), Size(20, 30), Vec2(0, 0)},
                    {"trimmed.png", Rect(32, 4, 10, 12), Size(16, 20), Vec2(2, 3)}};
    // A plain pointer is enough here, because the cache keeps the texture and nothing in this test
    // removes it.
    Texture* picture = textures().getTextureForKey("res/map/atlas.png").get();
    ASSERT_NE(picture, nullptr);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(frames().hasFrame(e.name));
        RefPtr<SpriteFrame> f = frames().getSpriteFrameByName(e.name);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->rect(), e.rect);
        EXPECT_EQ(f->originalSize(), e.source);
        EXPECT_EQ(f->offset(), e.offset);
        EXPECT_EQ(f->texture(), picture);
        EXPECT_EQ(f->name(), e.name);
        // A sprite of the frame takes the untrimmed size.
        RefPtr<Sprite> s = spriteFromFrame(frames(), e.name);
        EXPECT_EQ(s->getSpriteFrame(), f.get());
        EXPECT_EQ(s->getContentSize(), e.source);
    }
    EXPECT_EQ(log.count(), 0u) << log.joined();

    // The trimmed pixels sit at their offset inside the untrimmed picture (offset y down:
    // 3 from the top of a 20 high picture leaves 5 below a 12 high rectangle), and sample
    // the frame's rectangle of the 64 x 32 atlas.
    struct Quads : Renderer {
        // Records the submitted quads instead of drawing them, so the geometry can be checked
        // without a GL context.
        void beginFrame(const FrameSetup&) override {}
        void submit(const Quad& q) override { quads.push_back(q); }
        void endFrame() override {}
        std::vector<Quad> quads;
    } r;
    RefPtr<Sprite> trimmed = spriteFromFrame(frames(), "trimmed.png");
    trimmed->draw(r, Affine::identity(), 255);
    ASSERT_EQ(r.quads.size(), 1u);
    // Corner 0 is bottom left and corner 3 top right, with y up. Bottom is 20 - 3 - 12 = 5, and
    // the far corner is (2 + 10, 5 + 12) = (12, 17).
    EXPECT_EQ(r.quads[0].pos[0], Vec2(2, 5));
    EXPECT_EQ(r.quads[0].pos[3], Vec2(12, 17));
    // Texture coordinates run downwards, so corner 2, top left, takes the rectangle's origin:
    // 32/64 = 0.5 and 4/32 = 0.125. Corner 1, bottom right, takes (32 + 10)/64 and (4 + 12)/32 =
    // 0.5.
    EXPECT_EQ(r.quads[0].uv[2], Vec2(0.5f, 0.125f));
    EXPECT_EQ(r.quads[0].uv[1], Vec2(42.0f / 64, 0.5f));
    EXPECT_EQ(r.quads[0].texture, picture);

    frames().removeSpriteFramesFromFile("res/map/atlas.plist");
    EXPECT_FALSE(frames().hasFrame("rabbit1.png"));
    EXPECT_FALSE(frames().hasFrame("trimmed.png"));
    EXPECT_FALSE(frames().isAtlasLoaded("res/map/atlas.plist"));
    EXPECT_EQ(frames().frameCount(), 0u);
    // Removing again, or an atlas never added, does nothing.
    frames().removeSpriteFramesFromFile("res/map/atlas.plist");
    frames().removeSpriteFramesFromFile("res/other.plist");
    EXPECT_EQ(log.count(), 0u) << log.joined();
}

TEST_F(CacheTest, AtlasesSharingFrameNamesRemoveOnlyTheirOwn) {
    // The jigsaw's theme atlases use the same frame names.
    assets.writeBytes("res/one.png", solidPng(8, 8, 255, 0, 0));
    assets.writeBytes("res/two.png", solidPng(8, 8, 0, 255, 0));
    assets.write("res/one.plist",
                 atlas("one.png", "<key>piece.png</key>" + frameDict(0, 0, 4, 4) +
                                      "<key>only1.png</key>" + frameDict(4, 4, 4, 4)));
    assets.write("res/two.plist", atlas("two.png", "<key>piece.png</key>" + frameDict(0, 0, 4, 4)));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("res/one.plist"));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("res/two.plist"));
    Texture* two = textures().getTextureForKey("res/two.png").get();
    // The atlas added last takes over a shared frame name.
    EXPECT_EQ(frames().getSpriteFrameByName("piece.png")->texture(), two);

    // Removing the first atlas may drop only names that still belong to it. "only1.png" goes, but
    // "piece.png" now comes from the second atlas and must stay.
    frames().removeSpriteFramesFromFile("res/one.plist");
    EXPECT_FALSE(frames().hasFrame("only1.png"));
    ASSERT_TRUE(frames().hasFrame("piece.png"));
    EXPECT_EQ(frames().getSpriteFrameByName("piece.png")->texture(), two);
    frames().removeSpriteFramesFromFile("res/two.plist");
    EXPECT_FALSE(frames().hasFrame("piece.png"));
}

TEST_F(CacheTest, AddingALoadedAtlasAgainKeepsItsFrames) {
    assets.writeBytes("res/a.png", solidPng(8, 8, 1, 1, 1));
    assets.write("res/a.plist", atlas("a.png", "<key>a.png</key>" + frameDict(0, 0, 8, 8)));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("res/a.plist"));
    RefPtr<SpriteFrame> first = frames().getSpriteFrameByName("a.png");
    ASSERT_TRUE(frames().addSpriteFramesWithFile("res/a.plist"));
    // The same frame object must come back, not an equal new one. Holding the first one rules out
    // a new frame at the same address.
    EXPECT_EQ(frames().getSpriteFrameByName("a.png").get(), first.get());
}

TEST_F(CacheTest, SpritesLoadThroughTheCachesTheyAreGiven) {
    assets.writeBytes("res/pic.png", solidPng(6, 5, 9, 9, 9));
    TextureCache own;
    // The frame cache is built on the texture cache, so it is declared second and destroyed first.
    SpriteFrameCache ownFrames(own);
    RefPtr<Sprite> s = loadSprite(own, "res/pic.png");
    ASSERT_TRUE(s->getTexture());
    EXPECT_EQ(s->getContentSize(), Size(6, 5));
    EXPECT_EQ(own.getTextureForKey("res/pic.png").get(), s->getTexture());
    // A frame can also be registered by hand under a chosen name, without an atlas file. addImage
    // finds the texture that loadSprite already cached, so both sprites share it.
    ownFrames.addSpriteFrame(SpriteFrame::wholeTexture(own.addImage("res/pic.png")), "pic");
    EXPECT_EQ(spriteFromFrame(ownFrames, "pic")->getTexture(), s->getTexture());
    // The fixture's caches never saw them.
    EXPECT_FALSE(textures().getTextureForKey("res/pic.png"));
    EXPECT_FALSE(frames().hasFrame("pic"));
}

TEST_F(CacheTest, AtlasSkipsBadFramesAndKeepsTheRest) {
    assets.writeBytes("res/a.png", solidPng(16, 16, 1, 1, 1));
    // One good frame and four bad ones: a width left out, a rectangle that ends at 10 + 8 = 18 in
    // a 16 pixel picture, a width of zero, and a string where a dict belongs.
    assets.write(
        "res/a.plist",
        atlas("a.png", "<key>good.png</key>" + frameDict(0, 0, 8, 8) +
                           "<key>nowidth.png</key><dict><key>x</key><integer>0</integer>"
                           "<key>y</key><integer>0</integer><key>h</key><integer>4</integer></dict>"
                           "<key>outside.png</key>" +
                           frameDict(10, 10, 8, 8) + "<key>empty.png</key>" +
                           frameDict(0, 0, 0, 4) + "<key>text.png</key><string>x</string>"));
    LogCapture log;
    // Bad frames do not fail the atlas; the call still succeeds for the frame that is usable.
    ASSERT_TRUE(frames().addSpriteFramesWithFile("res/a.plist"));
    EXPECT_TRUE(frames().hasFrame("good.png"));
    for (const char* bad : {"nowidth.png", "outside.png", "empty.png", "text.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(frames().hasFrame(bad));
    }
    // All four problems share a single log line, so a badly damaged atlas cannot flood the log.
    // The ASSERT also guards the access to the first line below.
    ASSERT_EQ(log.count(), 1u) << log.joined();
    const std::string& line = log.lines()[0];
    EXPECT_NE(line.find("res/a.plist"), std::string::npos) << line;
    EXPECT_NE(line.find("4 frame(s) skipped"), std::string::npos) << line;
    for (const char* why : {"'nowidth.png': missing w", "'outside.png': rectangle outside",
                            "'empty.png': empty rectangle", "'text.png': not a <dict>"})
        EXPECT_NE(line.find(why), std::string::npos) << why << " in " << line;
}

TEST(AtlasParse, PlacesThePictureBesideTheAtlas) {
    struct Case {
        const char* atlasPath;
        const char* texture;
        const char* picture;  // nullptr: refused
    } cases[] = {
        {"res/map/a.plist", "a.png", "res/map/a.png"},
        {"res/map/a.plist", "../shared/a.png", "res/shared/a.png"},
        {"a.plist", "a.png", "a.png"},
        {"res/a.plist", "../../a.png", nullptr},
        {"res/a.plist", "/a.png", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.atlasPath) + " " + c.texture);
        // The frames dict is empty, which is still a valid atlas, so only the texture path decides
        // the result. The atlas path is used for messages and for resolving the picture; no file
        // is opened.
        PlistResult p = parsePlist(atlas(c.texture, ""), c.atlasPath);
        ASSERT_TRUE(p.ok()) << p.error;
        AtlasData d = parseAtlas(p.value, c.atlasPath);
        if (c.picture) {
            EXPECT_TRUE(d.ok()) << d.error;
            // The result is a cleaned path from the asset root: "../shared/a.png" beside
            // res/map/a.plist becomes res/shared/a.png. From res/a.plist, "../../a.png" would
            // climb above the root and is refused, as is an absolute path.
            EXPECT_EQ(d.texturePath, c.picture);
        } else {
            EXPECT_FALSE(d.ok());
            // The message must quote the texture name as the atlas wrote it, so that the faulty
            // entry can be found.
            EXPECT_NE(d.error.find(c.texture), std::string::npos) << d.error;
        }
    }
}

}  // namespace
}  // namespace px
