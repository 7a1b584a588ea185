// Sprites from pack pictures by file and by frame name, in a program that links only the core
// and resources libraries: the picture arrives through the call itself, whatever else is linked.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/sprite.h"
#include "engine/resources/file_system.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"

namespace px {
namespace {

// The other paths are built from this one. Globals in one source file are initialised from top to
// bottom, so it has to stay first.
const std::string kFolder = "res/game_popcorn/image/";
const std::string kPicture = kFolder + "progressBar.png";
const std::string kAtlas = kFolder + "popcornList.plist";
const std::string kAtlasPicture = kFolder + "popcornList.png";

// A pack picture's size from its PNG header, read here on its own rather than by the engine.
Size headerSize(const std::string& relative) {
    std::ifstream in(FileSystem::assetRoot() + "/" + relative, std::ios::binary);
    // The 8-byte signature, the 4-byte chunk length and the 4-byte chunk type take up bytes 0 to
    // 15. Width follows at 16 and height at 20, so 24 bytes are enough.
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    auto be = [&](int at) {
        // PNG stores integers with the high byte first: 0, 0, 1, 44 gives 256 + 44 = 300. Each
        // byte is widened before its shift, since a top byte of 128 or more would not fit a signed
        // int after moving up 24 bits.
        return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
               uint32_t(b[at + 3]);
    };
    // A missing or too short file leaves the stream failed and gives an empty size.
    return in ? Size(float(be(16)), float(be(20))) : Size();
}

class PackSprites : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* build = std::getenv("PEBBLOX_BUILD_DIR");
        // Must stop here on null, because the path below builds a std::string from the pointer.
        ASSERT_NE(build, nullptr) << "PEBBLOX_BUILD_DIR is not set";
        previousRoot_ = FileSystem::assetRoot();
        FileSystem::setAssetRoot(std::string(build) + "/assets");
    }
    void TearDown() override { FileSystem::setAssetRoot(previousRoot_); }

    // The sprite shows the whole picture at `file`, as the texture cache holds it.
    void expectPicture(Sprite* sprite, const std::string& file) const {
        ASSERT_NE(sprite, nullptr);
        Texture* shown = sprite->getTexture();
        ASSERT_NE(shown, nullptr) << "an empty sprite";
        EXPECT_FALSE(shown->isPlaceholder());
        // Compares addresses: the sprite has to share the cache's own texture, and an equal copy
        // would not pass.
        EXPECT_EQ(shown, textures.getTextureForKey(file).get());
        EXPECT_EQ(shown->name(), file);
        const Size size = headerSize(file);
        // Catches an unreadable header before its empty size is used as the expected one.
        ASSERT_GT(size.width, 0);
        EXPECT_EQ(shown->size(), size);
        EXPECT_EQ(sprite->getContentSize(), size);
    }

    // The sprite shows the atlas frame `name`, cut from the atlas picture.
    void expectFrame(Sprite* sprite, const std::string& name) const {
        ASSERT_NE(sprite, nullptr);
        RefPtr<SpriteFrame> frame = frames.getSpriteFrameByName(name);
        ASSERT_TRUE(frame);
        EXPECT_EQ(sprite->getSpriteFrame(), frame.get());
        ASSERT_NE(sprite->getTexture(), nullptr) << "an empty sprite";
        EXPECT_FALSE(sprite->getTexture()->isPlaceholder());
        EXPECT_EQ(sprite->getTexture()->name(), kAtlasPicture);
        // The texture keeps the size of the whole atlas picture, while the rectangle and content
        // size checked next come from the frame.
        EXPECT_EQ(sprite->getTexture()->size(), headerSize(kAtlasPicture));
        EXPECT_EQ(sprite->getTextureRect(), frame->rect());
        EXPECT_EQ(sprite->getContentSize(), frame->originalSize());
    }

    std::string previousRoot_;
    TextureCache textures;
    // Built from the texture cache, so it must be declared after it: members are initialised in
    // declaration order and destroyed in reverse.
    SpriteFrameCache frames{textures};
};

TEST_F(PackSprites, AFileGivesItsPicture) {
    RefPtr<Sprite> sprite = loadSprite(textures, kPicture);
    expectPicture(sprite.get(), kPicture);
}

TEST_F(PackSprites, AFrameNameGivesItsFrame) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile(kAtlas));
    RefPtr<Sprite> sprite = spriteFromFrame(frames, "progressBg.png");
    expectFrame(sprite.get(), "progressBg.png");
}

// Going from frame to file and back to a frame shows that each setter replaces what the other one
// left behind.
TEST_F(PackSprites, ASpriteChangesItsPictureByFileAndByFrameName) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile(kAtlas));
    RefPtr<Sprite> sprite = Sprite::create();
    setSpriteFrameName(frames, sprite, "popcorn.png");
    expectFrame(sprite.get(), "popcorn.png");
    setSpriteFile(textures, sprite, kPicture);
    expectPicture(sprite.get(), kPicture);
    EXPECT_EQ(sprite->getSpriteFrame(), nullptr) << "a whole picture replaces the frame";
    setSpriteFrameName(frames, sprite, "progressBg.png");
    expectFrame(sprite.get(), "progressBg.png");
}

TEST_F(PackSprites, WhatIsMissingShowsAPlaceholder) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the caches come
        // in as arguments and kFolder is a global.
        RefPtr<Sprite> (*make)(TextureCache&, const SpriteFrameCache&);
    } cases[] = {
        {"file",
         [](TextureCache& t, const SpriteFrameCache&) {
             return loadSprite(t, kFolder + "no_such_picture.png");
         }},
        {"frame",
         [](TextureCache&, const SpriteFrameCache& f) {
             return spriteFromFrame(f, "no_such_frame.png");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Sprite> sprite = c.make(textures, frames);
        ASSERT_NE(sprite->getTexture(), nullptr);
        EXPECT_TRUE(sprite->getTexture()->isPlaceholder());
        // The placeholder has to take up room, so a sprite with a missing picture does not
        // collapse to zero width.
        EXPECT_GT(sprite->getContentSize().width, 0);
    }
}

}  // namespace
}  // namespace px
