// Decoded pixels: their buffer (own pages for large ones) and how a texture made from a source
// hands them out and lets them go.
#include <gtest/gtest.h>

#include <numeric>

#include "engine/core/pixel_buffer.h"
#include "engine/core/texture.h"

namespace px {
namespace {

TEST(PixelBuffer, HoldsWhatIsWrittenAndMovesWithoutCopying) {
    struct Case {
        size_t size;
        bool ownPages;
    } cases[] = {{0, false},
                 {100, false},
                 {PixelBuffer::kOwnPagesFrom - 1, false},
                 {PixelBuffer::kOwnPagesFrom, true},
                 {3 * PixelBuffer::kOwnPagesFrom + 7, true}};
    for (const Case& c : cases) {
        PixelBuffer a(c.size);
        ASSERT_EQ(a.size(), c.size);
        EXPECT_EQ(a.ownsPages(), c.ownPages) << c.size;
        for (size_t i = 0; i < c.size; ++i) a.data()[i] = uint8_t(i * 7);
        const uint8_t* first = a.data();
        PixelBuffer b(std::move(a));
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(b.data(), first);
        PixelBuffer d(64);
        d = std::move(b);  // the 64 bytes go, the moved block stays whole
        ASSERT_EQ(d.size(), c.size);
        bool same = true;
        for (size_t i = 0; i < c.size; ++i) same = same && d.data()[i] == uint8_t(i * 7);
        EXPECT_TRUE(same) << c.size;
    }
}

class SequenceSource : public PixelSource {
  public:
    SequenceSource(size_t size, int* made) : size_(size), made_(made) {}
    PixelBuffer produce(bool& failed) override {
        ++*made_;
        failed = false;
        PixelBuffer px(size_);
        std::iota(px.data(), px.data() + px.size(), uint8_t(*made_));
        return px;
    }

  private:
    size_t size_;
    int* made_;
};

TEST(PixelBuffer, ATextureFromASourceHandsOutItsPixelsAndLetsThemGo) {
    int made = 0;
    // 512 x 512: large enough for pages of its own.
    auto t = make<Texture>(512, 512, std::make_shared<SequenceSource>(512u * 512u * 4u, &made));
    EXPECT_FALSE(t->pixelsReady());
    Texture::View v = t->pixelData();
    EXPECT_EQ(made, 1);
    ASSERT_EQ(v.size, 512u * 512u * 4u);
    EXPECT_EQ(v.data[0], 1);
    EXPECT_EQ(v.data[300], uint8_t(301));
    EXPECT_TRUE(t->pixelsReady());
    EXPECT_EQ(t->pixels()[300], uint8_t(301)) << "the vector is a copy of the same pixels";
    EXPECT_EQ(t->pixelData().data[300], uint8_t(301));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(t->releasePixels());
    EXPECT_FALSE(t->holdsPixels());
    EXPECT_EQ(t->pixelData().data[0], 2) << "made again from the source";
    // A source that makes the wrong size: cut or padded to the texture's own.
    auto wrong = make<Texture>(4, 4, std::make_shared<SequenceSource>(10, &made));
    ASSERT_EQ(wrong->pixelData().size, 64u);
    EXPECT_EQ(wrong->pixelData().data[9], uint8_t(made + 9));
    EXPECT_EQ(wrong->pixelData().data[63], 0);
    // New pixels replace the source for good.
    t->update(2, 1, std::vector<uint8_t>(8, 42));
    EXPECT_EQ(t->pixelData().size, 8u);
    EXPECT_EQ(t->pixelData().data[7], 42);
    EXPECT_FALSE(t->releasePixels());
}

}  // namespace
}  // namespace px
