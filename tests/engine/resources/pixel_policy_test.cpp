// When pictures are decoded: at load, ahead of need on workers, or only when pixels are asked
// for; a file whose header reads but whose pixels do not is named once and shows the checker.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::solidPng;
using testing::TempAssets;

// A good 16 x 16 picture cut a few bytes into its pixel data: the header reads, the pixels
// do not.
std::vector<uint8_t> cutInItsPixels() {
    std::vector<uint8_t> png = solidPng(16, 16, 10, 20, 30);
    // Chunks start after the 8-byte signature. The condition keeps the length and type, 8 bytes
    // together, inside the file.
    for (size_t at = 8; at + 8 <= png.size();) {
        // The length is stored high byte first. The casts come before the shifts because a byte
        // promoted to int could be shifted into the sign bit.
        uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 |
                          uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) == "IDAT") {
            // Keeps the chunk's length and type and three bytes of its data, so the length field
            // promises more than the file holds.
            png.resize(at + 8 + 3);
            return png;
        }
        // 12 covers the length, type and checksum around the data. The 13-byte header chunk at 8
        // leads to the next chunk at 33.
        at += 12 + length;
    }
    throw std::runtime_error("no IDAT chunk");
}

// Tests written with TEST_P run once under each policy listed at the end, with a new folder and
// cache each time.
class PixelPolicyTest : public ::testing::TestWithParam<PixelPolicy> {
  protected:
    // Members are destroyed in reverse order, so the cache goes before the folder its pictures are
    // read from.
    TempAssets assets;
    TextureCache textures;
};

TEST_P(PixelPolicyTest, AGoodPictureHasItsSizeAtOnceAndItsPixelsWhenAsked) {
    ScopedPixelPolicy policy(GetParam());
    assets.writeBytes("res/a.png", solidPng(5, 3, 10, 20, 30, 40));
    LogCapture log;
    RefPtr<Texture> t = textures.addImage("res/a.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 5);
    EXPECT_EQ(t->height(), 3);
    // Only Decode has pixels in the texture straight after loading. DecodeAhead must say no as
    // well, until pixels() has been called.
    EXPECT_EQ(t->holdsPixels(), GetParam() == PixelPolicy::Decode);
    ASSERT_EQ(t->pixels().size(), 5u * 3u * 4u);
    for (size_t i = 0; i < t->pixels().size(); i += 4) {
        ASSERT_EQ(
            std::vector<uint8_t>(t->pixels().begin() + long(i), t->pixels().begin() + long(i) + 4),
            (std::vector<uint8_t>{10, 20, 30, 40}))
            << "texel " << i / 4;
    }
    // Asking for the pixels has made the texture hold them, whichever policy loaded it.
    EXPECT_TRUE(t->holdsPixels());
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(log.count(), 0u) << log.joined();
}

// Decode finds the damage while loading, the other two policies only when pixels() is called. That
// is why the size is checked before the pixels and isPlaceholder() after them.
TEST_P(PixelPolicyTest, PixelsThatDoNotDecodeAreNamedOnceAndShowTheChecker) {
    ScopedPixelPolicy policy(GetParam());
    assets.writeBytes("res/cut.png", cutInItsPixels());
    LogCapture log;
    RefPtr<Texture> t = textures.addImage("res/cut.png");
    ASSERT_TRUE(t);
    if (GetParam() == PixelPolicy::Decode) {
        // Refused at load: the usual placeholder.
        EXPECT_TRUE(t->isPlaceholder());
        ASSERT_EQ(log.count(), 1u) << log.joined();
    } else {
        // The header promised 16 x 16: frames laid out on it stay inside.
        EXPECT_EQ(t->width(), 16);
        EXPECT_EQ(t->height(), 16);
        // The checker has to fill the promised 16 x 16 and not the placeholder's own size, or the
        // buffer would not match width() and height().
        ASSERT_EQ(t->pixels().size(), 16u * 16u * 4u);
        EXPECT_TRUE(t->isPlaceholder());
        const uint8_t* p = t->pixels().data();
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{255, 0, 255, 255}));
        const uint8_t* q = p + 8 * 4;  // the next checker cell
        EXPECT_EQ(std::vector<uint8_t>(q, q + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
        ASSERT_EQ(log.count(), 1u) << log.joined();
        (void)t->pixels();
        // The failure is remembered: asking again must not decode and log a second time.
        EXPECT_EQ(log.count(), 1u) << log.joined();
    }
    EXPECT_NE(log.lines()[0].find("res/cut.png"), std::string::npos) << log.lines()[0];
}

// Textures are dropped while their decoding may still be waiting. Nothing here keeps what addImage
// returns, so each sweep must remove all 40; work still queued for a picture may not make it count
// as used.
TEST_P(PixelPolicyTest, PicturesDroppedBeforeTheirTurnAreSkipped) {
    ScopedPixelPolicy policy(GetParam());
    for (int i = 0; i < 40; ++i)
        assets.writeBytes("res/p" + std::to_string(i) + ".png", solidPng(64, 64, uint8_t(i), 1, 2));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) textures.addImage("res/p" + std::to_string(i) + ".png");
        EXPECT_EQ(textures.removeUnusedTextures(), 40u);
    }
    // One kept is still whole after its neighbours went.
    RefPtr<Texture> kept = textures.addImage("res/p7.png");
    for (int i = 0; i < 40; ++i) textures.addImage("res/p" + std::to_string(i) + ".png");
    // The cache lets go of everything, but the reference in kept holds its texture alive, and its
    // pixels must still be available.
    textures.removeAllTextures();
    ASSERT_EQ(kept->pixels().size(), 64u * 64u * 4u);
    // Red was set to the file's number, so 7 proves that these are the pixels of p7 and not of a
    // neighbour.
    EXPECT_EQ(kept->pixels()[0], 7);
}

TEST_P(PixelPolicyTest, AFolderWithoutItsSubfoldersOrOnePictureIsPrefetched) {
    ScopedPixelPolicy policy(GetParam());
    for (const char* f : {"res/n/a.png", "res/n/sub/b.png", "res/n/c.png"})
        assets.writeBytes(f, solidPng(8, 8, 1, 2, 3));
    const bool ahead = GetParam() == PixelPolicy::DecodeAhead;
    std::vector<std::string> names;
    // With false the subfolder's b.png is left out, and the names must come in sorted order. The
    // textures are not kept, only their names.
    for (const auto& t : textures.prefetchFolder("res/n", false)) names.push_back(t->name());
    EXPECT_EQ(names, ahead ? (std::vector<std::string>{"res/n/a.png", "res/n/c.png"})
                           : std::vector<std::string>{});
    // A texture comes back only when this call starts something new. Cached, refused and missing
    // files give null, and so does any file under a policy that does not decode ahead.
    RefPtr<Texture> one = textures.prefetchFile("res/n/sub/b.png");
    EXPECT_EQ(one != nullptr, ahead);
    EXPECT_EQ(textures.prefetchFile("res/n/sub/b.png"), nullptr) << "cached already";
    EXPECT_EQ(textures.prefetchFile("../outside.png"), nullptr);
    EXPECT_EQ(textures.prefetchFile("res/n/missing.png"), nullptr);
    if (one) {
        EXPECT_EQ(one->pixels()[0], 1);
    }
}

TEST_P(PixelPolicyTest, AFolderIsPrefetchedOnlyWhereDecodingRunsAhead) {
    ScopedPixelPolicy policy(GetParam());
    for (const char* f : {"res/m/a.png", "res/m/b.png", "res/m/deep/c.png", "res/other/d.png"})
        assets.writeBytes(f, solidPng(8, 8, 1, 2, 3));
    assets.write("res/m/notes.txt", "not a picture");
    TextureCache& cache = textures;
    // Loaded beforehand so that the prefetch meets a picture already cached: it returns two
    // textures, a.png and deep/c.png, and leaves out b.png and the text file.
    RefPtr<Texture> already = cache.addImage("res/m/b.png");
    const bool ahead = GetParam() == PixelPolicy::DecodeAhead;
    std::vector<RefPtr<Texture>> held = cache.prefetchFolder("res/m");
    EXPECT_EQ(held.size(), ahead ? 2u : 0u);
    // a.png and deep/c.png survive through held, and b.png through already.
    cache.removeUnusedTextures();  // another scene's sweep keeps what is held
    EXPECT_EQ(cache.keys(),
              ahead ? (std::vector<std::string>{"res/m/a.png", "res/m/b.png", "res/m/deep/c.png"})
                    : std::vector<std::string>{"res/m/b.png"});
    EXPECT_EQ(cache.addImage("res/m/b.png").get(), already.get());
    EXPECT_TRUE(cache.prefetchFolder("../outside").empty());
    // With a GPU renderer alive, sizes-only loading decodes ahead too.
    TextureCache::noteGpuRenderer(+1);
    // Decode still prefetches nothing, as its pictures are decoded at load. The returned list is
    // dropped at once, so d.png is left without a holder.
    EXPECT_EQ(cache.prefetchFolder("res/other").size(),
              GetParam() == PixelPolicy::Decode ? 0u : 1u);
    // The count is shared by all caches, so the +1 must be taken back or later tests would run as
    // if a renderer were alive.
    TextureCache::noteGpuRenderer(-1);
    // Nothing held them: the next sweep drops what no scene took.
    already.reset();
    // Both holders have to be released before the sweep, or their textures would count as used and
    // the cache would not end up empty.
    held.clear();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.textureCount(), 0u);
}

// Waits up to 5 s of real time for the workers to have decoded a picture.
bool becomesReady(const Texture& t) {
    // Returns as soon as the pixels are ready; the limit of 5000 waits of 1 ms matters only on
    // failure, when the last call reports false.
    for (int i = 0; i < 5000 && !t.pixelsReady(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return t.pixelsReady();
}

// Three pictures are put off together and then woken in three ways: a by a frame lookup, b by a
// second load, c by asking for its pixels.
TEST(DeferredDecoding, APicturePutOffDecodesWhenAFrameOfItIsLookedUpOrItIsLoadedAgain) {
    ScopedPixelPolicy policy(PixelPolicy::DecodeAhead);
    TempAssets assets;
    TextureCache textures;
    SpriteFrameCache frames(textures);
    for (const char* f : {"res/a.png", "res/b.png", "res/c.png"})
        assets.writeBytes(f, solidPng(8, 8, 5, 6, 7));
    RefPtr<Texture> a, b, c;
    {
        // The block ends before anything is checked, so leaving the scope must not start the
        // decoding either.
        ScopedDeferredDecoding later(textures);
        a = textures.addImage("res/a.png");
        b = textures.addImage("res/b.png");
        c = textures.addImage("res/c.png");
        EXPECT_EQ(textures.addImage("res/a.png"), a) << "a second load in the scope starts nothing";
    }
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(c->width(), 8) << "the size is known at once";
    // Gives the workers time to do what they should not. A slow machine can hide an early decode
    // here but cannot make the test fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(a->pixelsReady() || b->pixelsReady() || c->pixelsReady()) << "decoded early";
    frames.addSpriteFrame(make<SpriteFrame>(a, Rect(0, 0, 8, 8), Size(8, 8), Vec2{}), "a-frame");
    // The lookup by name is the trigger being tested, so it must come before the wait on a.
    ASSERT_NE(frames.getSpriteFrameByName("a-frame"), nullptr);
    EXPECT_TRUE(becomesReady(*a)) << "a frame looked up";
    EXPECT_EQ(textures.addImage("res/b.png"), b);
    EXPECT_TRUE(becomesReady(*b)) << "loaded again";
    // Waking a and b must leave c alone: decoding is started picture by picture.
    EXPECT_FALSE(c->pixelsReady());
    // Asked for on the game-loop thread: decoded there, right away.
    EXPECT_EQ(c->pixels()[0], 5);
    // Green is 6 in the 5, 6, 7 fill, so the worker's result for a holds the right bytes and is
    // not merely marked ready.
    EXPECT_EQ(a->pixels()[1], 6);
}

INSTANTIATE_TEST_SUITE_P(Policies, PixelPolicyTest,
                         ::testing::Values(PixelPolicy::Decode, PixelPolicy::DecodeAhead,
                                           PixelPolicy::SizesOnly),
                         [](const auto& info) {
                             // The text becomes the end of the test's name, so it must differ
                             // between policies and hold only letters, digits or underscores.
                             switch (info.param) {
                                 case PixelPolicy::Decode:
                                     return std::string("Decode");
                                 case PixelPolicy::DecodeAhead:
                                     return std::string("DecodeAhead");
                                 case PixelPolicy::SizesOnly:
                                     return std::string("SizesOnly");
                             }
                             // Reached only by a value without a case above; it gives the lambda a
                             // result on that path too.
                             return std::string("unknown");
                         });

}  // namespace
}  // namespace px
