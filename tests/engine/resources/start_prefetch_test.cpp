// Pictures started at process start, before any game exists: the first cache to load one takes
// it with its decoding under way (the file is not read again), once; what no cache took is
// dropped with dropStartPrefetch.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::solidPng;
using testing::TempAssets;

class StartPrefetchTest : public ::testing::Test {
  protected:
    ~StartPrefetchTest() override { TextureCache::dropStartPrefetch(); }
    // Takes the file away, so that only a prefetched picture can still load.
    void remove(const std::string& relative) {
        ASSERT_TRUE(std::filesystem::remove(assets.root() / relative)) << relative;
    }
    TempAssets assets;
};

TEST_F(StartPrefetchTest, TheFirstLoadTakesThePictureOnceWithItsPixels) {
    assets.writeBytes("res/title/a.png", solidPng(6, 4, 10, 20, 30, 40));
    assets.writeBytes("res/title/deep/b.png", solidPng(3, 5, 50, 60, 70));
    assets.write("res/title/notes.txt", "not a picture");
    assets.write("res/title/broken.png", "not a png either");
    EXPECT_EQ(TextureCache::prefetchAtStart("res/title"), 2u);
    EXPECT_EQ(TextureCache::prefetchAtStart("res/title"), 0u) << "started twice";
    EXPECT_EQ(TextureCache::prefetchAtStart("../outside"), 0u);
    remove("res/title/a.png");
    remove("res/title/deep/b.png");

    ScopedPixelPolicy policy(PixelPolicy::DecodeAhead);
    TextureCache textures;
    LogCapture log;
    RefPtr<Texture> a = textures.addImage("res/title/a.png");
    RefPtr<Texture> b = textures.addImage("res/title/deep/b.png");
    ASSERT_FALSE(a->isPlaceholder());
    ASSERT_FALSE(b->isPlaceholder());
    EXPECT_EQ(a->width(), 6);
    EXPECT_EQ(b->height(), 5);
    ASSERT_EQ(a->pixels().size(), 6u * 4u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(a->pixels().end() - 4, a->pixels().end()),
              (std::vector<uint8_t>{10, 20, 30, 40}));
    ASSERT_EQ(b->pixels().size(), 3u * 5u * 4u);
    EXPECT_EQ(b->pixels()[0], 50);
    EXPECT_EQ(textures.keys(),
              (std::vector<std::string>{"res/title/a.png", "res/title/deep/b.png"}));
    // The broken file was left for the scene to report, as any load does.
    EXPECT_TRUE(textures.addImage("res/title/broken.png")->isPlaceholder());
    EXPECT_EQ(log.count(), 1u) << log.joined();

    // Once dropped by the cache, a picture is the file's again: counts back at their baseline.
    a.reset();
    b.reset();
    EXPECT_EQ(textures.removeUnusedTextures(), 2u);
    EXPECT_EQ(textures.textureCount(), 0u);
    EXPECT_TRUE(textures.addImage("res/title/a.png")->isPlaceholder());
    EXPECT_EQ(log.count(), 2u) << log.joined();
}

TEST_F(StartPrefetchTest, WhatNoCacheTookIsDropped) {
    assets.writeBytes("res/title/a.png", solidPng(2, 2, 1, 2, 3));
    ASSERT_EQ(TextureCache::prefetchAtStart("res/title"), 1u);
    remove("res/title/a.png");
    TextureCache::dropStartPrefetch();
    ScopedPixelPolicy policy(PixelPolicy::DecodeAhead);
    TextureCache textures;
    LogCapture log;
    EXPECT_TRUE(textures.addImage("res/title/a.png")->isPlaceholder());
    EXPECT_EQ(log.count(), 1u) << log.joined();
    // Started again after the drop, it is there again.
    assets.writeBytes("res/title/a.png", solidPng(2, 2, 1, 2, 3));
    EXPECT_EQ(TextureCache::prefetchAtStart("res/title"), 1u);
}

// Decoding at load reads the file itself; a sizes-only cache with no GPU renderer (headless)
// takes the started picture, whose pixels are there when asked for.
TEST_F(StartPrefetchTest, DecodeAtLoadReadsTheFileAndSizesOnlyTakesThePicture) {
    assets.writeBytes("res/title/a.png", solidPng(2, 2, 9, 8, 7));
    ASSERT_EQ(TextureCache::prefetchAtStart("res/title"), 1u);
    assets.writeBytes("res/title/a.png", solidPng(2, 2, 1, 1, 1));  // changed on disk
    TextureCache textures;
    {
        ScopedPixelPolicy policy(PixelPolicy::Decode);
        EXPECT_EQ(textures.addImage("res/title/a.png")->pixels()[0], 1);
    }
    textures.removeAllTextures();
    ScopedPixelPolicy policy(PixelPolicy::SizesOnly);
    EXPECT_EQ(textures.addImage("res/title/a.png")->pixels()[0], 9);
}

}  // namespace
}  // namespace px
