/*
 * Encodes small pictures as PNG files, decodes them with decodePng and compares the RGBA bytes
 * with colours worked out separately. A format case pairs two functions, one giving the samples
 * written for a pixel and one giving the colour that must come back, so the colour types share one
 * loop. Palette pictures have their own test because their samples are indexes and not colours.
 * The last tests check that bad files give a reason and no pixels, and that the placeholder has
 * its checker pattern.
 */
#include "engine/resources/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>

#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::encodePng;
using testing::PngPicture;

// Alpha is not multiplied into the colours: pixel (4, 2) has red 170 and alpha 115, and red must
// still be 170 after decoding.
struct Rgba {
    uint8_t r, g, b, a;
};

// A picture whose every pixel differs, so that row order and channel order both show.
constexpr int kW = 5, kH = 3;
// Red changes only with x and green only with y, so mirrored columns or flipped rows give wrong
// values. The largest results at 5 x 3 fit a byte; at a width of 8 red would wrap, since 7 * 40 +
// 10 is 290.
Rgba pixelAt(int x, int y) {
    return {uint8_t(x * 40 + 10), uint8_t(y * 60 + 5), uint8_t((x + y) * 20),
            uint8_t(255 - x * 30 - y * 10)};
}

// samples must return one number for each channel of colorType, in file order: four for RGBA,
// three for RGB, two for grey with alpha, one for grey. They are 16 bits wide so that the 16-bit
// formats fit as well.
struct FormatCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool gamma;
    // Samples of pixel (x, y) in the file's layout, and what decoding must give for it.
    std::function<std::vector<uint16_t>(Rgba)> samples;
    std::function<Rgba(Rgba)> decoded;
    std::vector<uint8_t> paletteRgb = {};
    std::vector<uint8_t> paletteAlpha = {};
};

// Grey pictures take red alone, so their five columns are 10, 50, 90, 130 and 170 and all rows are
// alike.
uint8_t grey(Rgba p) {
    return p.r;
}

// Palette pictures index this table by (x + y) % 4.
const std::vector<uint8_t> kPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 250, 250};
const std::vector<uint8_t> kPaletteAlpha = {255, 128, 0};  // the fourth entry stays opaque
// index must be 0 to 3. The alpha table has only three entries, so index 3 must not read it and is
// opaque. Index 1 gives (0, 255, 0), with alpha 128 when transparency is on and 255 when it is
// off.
Rgba paletteColour(int index, bool withAlpha) {
    uint8_t a = withAlpha && index < 3 ? kPaletteAlpha[size_t(index)] : 255;
    return {kPalette[size_t(index) * 3], kPalette[size_t(index) * 3 + 1],
            kPalette[size_t(index) * 3 + 2], a};
}

TEST(ImageDecode, EveryColourTypeBecomesRgba8TopRowFirst) {
    auto same = [](Rgba p) { return p; };
    auto opaque = [](Rgba p) { return Rgba{p.r, p.g, p.b, 255}; };
    auto rgba8 = [](Rgba p) { return std::vector<uint16_t>{p.r, p.g, p.b, p.a}; };
    // The rows with a gamma chunk expect the same colours as those without, so decoding must not
    // apply the file's gamma.
    const FormatCase cases[] = {
        {"RGBA 8", PNG_COLOR_TYPE_RGBA, 8, false, false, rgba8, same},
        {"RGBA 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true, false, rgba8, same},
        {"RGBA 8 with a linear gamma chunk", PNG_COLOR_TYPE_RGBA, 8, false, true, rgba8, same},
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8, false, false,
         [](Rgba p) {
             // No alpha is stored, so decoding has to add a fourth byte of 255.
             return std::vector<uint16_t>{p.r, p.g, p.b};
         },
         opaque},
        {"RGB 8 interlaced", PNG_COLOR_TYPE_RGB, 8, true, false,
         [](Rgba p) {
             return std::vector<uint16_t>{p.r, p.g, p.b};
         },
         opaque},
        {"RGBA 16", PNG_COLOR_TYPE_RGBA, 16, false, false,
         [](Rgba p) {
             // Multiplying by 257 repeats the byte in both halves: 10 becomes 2570, which is
             // 0x0A0A. Dropping the low byte or scaling by 255 / 65535 both lead back to 10, and
             // 255 gives 65535, the largest sample.
             return std::vector<uint16_t>{uint16_t(p.r * 257), uint16_t(p.g * 257),
                                          uint16_t(p.b * 257), uint16_t(p.a * 257)};
         },
         same},
        {"RGB 16 interlaced with a linear gamma chunk", PNG_COLOR_TYPE_RGB, 16, true, true,
         [](Rgba p) {
             return std::vector<uint16_t>{uint16_t(p.r * 257), uint16_t(p.g * 257),
                                          uint16_t(p.b * 257)};
         },
         opaque},
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false,
         [](Rgba p) { return std::vector<uint16_t>{grey(p)}; },
         [](Rgba p) {
             return Rgba{grey(p), grey(p), grey(p), 255};
         }},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false,
         [](Rgba p) { return std::vector<uint16_t>{uint16_t(grey(p) * 257)}; },
         [](Rgba p) {
             return Rgba{grey(p), grey(p), grey(p), 255};
         }},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false,
         [](Rgba p) {
             // The one grey sample is spread over three channels, while alpha is carried through
             // as it is.
             return std::vector<uint16_t>{grey(p), p.a};
         },
         [](Rgba p) {
             return Rgba{grey(p), grey(p), grey(p), p.a};
         }},
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false,
         [](Rgba p) { return std::vector<uint16_t>{uint16_t(p.r > 100 ? 1 : 0)}; },
         [](Rgba p) {
             // Columns 0 to 2 are below the threshold and columns 3 and 4 above it. A stored 1
             // must be stretched to 255 and not come out as 1. Five pixels do not fill a byte, so
             // unused bits at the end of a row must be passed over.
             uint8_t v = p.r > 100 ? 255 : 0;
             return Rgba{v, v, v, 255};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PngPicture pic;
        pic.width = kW;
        pic.height = kH;
        pic.colorType = c.colorType;
        pic.bitDepth = c.bitDepth;
        pic.interlaced = c.interlaced;
        pic.writeGamma = c.gamma;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Samples are appended row by row from the top, the same order in which the
                // decoded bytes are read back below.
                auto s = c.samples(pixelAt(x, y));
                pic.samples.insert(pic.samples.end(), s.begin(), s.end());
            }
        std::vector<uint8_t> file = encodePng(pic);
        ImageResult r = decodePng(file.data(), file.size());
        ASSERT_TRUE(r.ok()) << r.error;
        ASSERT_EQ(r.image.width, kW);
        ASSERT_EQ(r.image.height, kH);
        // Rows are packed without padding, 5 * 3 * 4 = 60 bytes. This is asserted because the loop
        // below indexes the buffer directly.
        ASSERT_EQ(r.image.rgba.size(), size_t(kW * kH * 4));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                Rgba want = c.decoded(pixelAt(x, y));
                // Pixel (2, 1), for example, starts at byte (1 * 5 + 2) * 4 = 28.
                const uint8_t* got = &r.image.rgba[size_t(y * kW + x) * 4];
                EXPECT_EQ(got[0], want.r) << "x " << x << " y " << y;
                EXPECT_EQ(got[1], want.g) << "x " << x << " y " << y;
                EXPECT_EQ(got[2], want.b) << "x " << x << " y " << y;
                EXPECT_EQ(got[3], want.a) << "x " << x << " y " << y;
            }
    }
}

// Two bits are just enough for the four indexes. At 2 and 4 bits several pixels share a byte, so
// these rows also test unpacking.
TEST(ImageDecode, PalettePicturesWithAndWithoutTransparency) {
    struct Case {
        const char* name;
        int bitDepth;
        bool interlaced;
        bool alpha;
    } cases[] = {{"palette 8", 8, false, false},
                 {"palette 8 with transparency", 8, false, true},
                 {"palette 4 interlaced with transparency", 4, true, true},
                 {"palette 2", 2, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PngPicture pic;
        pic.width = kW;
        pic.height = kH;
        pic.colorType = PNG_COLOR_TYPE_PALETTE;
        pic.bitDepth = c.bitDepth;
        pic.interlaced = c.interlaced;
        pic.paletteRgb = kPalette;
        // Without this the picture has no transparency table, and all four colours must come out
        // opaque.
        if (c.alpha) pic.paletteAlpha = kPaletteAlpha;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) pic.samples.push_back(uint16_t((x + y) % 4));
        std::vector<uint8_t> file = encodePng(pic);
        ImageResult r = decodePng(file.data(), file.size());
        ASSERT_TRUE(r.ok()) << r.error;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Pixel (4, 1) has index 5 % 4 = 1, the green entry. Indexes shift by one from row
                // to row, so swapped rows would show.
                Rgba want = paletteColour((x + y) % 4, c.alpha);
                const uint8_t* got = &r.image.rgba[size_t(y * kW + x) * 4];
                EXPECT_EQ((std::vector<uint8_t>{got[0], got[1], got[2], got[3]}),
                          (std::vector<uint8_t>{want.r, want.g, want.b, want.a}))
                    << "x " << x << " y " << y;
            }
    }
}

TEST(ImageDecode, DamagedFilesAreRefusedWithAReason) {
    std::vector<uint8_t> good = testing::solidPng(16, 16, 1, 2, 3);
    // n may not exceed the size of the good file, as the end iterator would then point past its
    // data.
    auto truncated = [&](size_t n) {
        return std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(n));
    };
    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2 + 10] ^= 0xff;  // inside the pixel data: a checksum error
    // One pixel too wide but only one high, so the limit on a side is crossed with a tiny file.
    std::vector<uint8_t> huge = testing::solidPng(kMaxImageSide + 1, 1, 0, 0, 0);
    std::string text = "GIF89a this is not a PNG";

    // Eight bytes are exactly the PNG signature. Twenty add the header chunk's length and type and
    // the width, so the cut falls before the height.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty file"},
        {"another format", std::vector<uint8_t>(text.begin(), text.end()), "not a PNG"},
        {"signature only", truncated(8), "truncated"},
        {"cut in the header", truncated(20), "bad PNG"},
        {"cut in the pixels", truncated(good.size() / 2), "bad PNG"},
        {"damaged pixels", flipped, "bad PNG"},
        {"wider than allowed", huge, "bad PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty vector may hand over a null pointer with size 0, which must give the "empty
        // file" error and not a read.
        ImageResult r = decodePng(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        // Rows decoded before the damage was met must not be handed out.
        EXPECT_TRUE(r.image.rgba.empty());
    }
    // The untouched file itself decodes.
    EXPECT_TRUE(decodePng(good.data(), good.size()).ok());
}

// Cells are 8 pixels wide and magenta where column plus row of the cell is even: (8, 0) is cell
// (1, 0) and white, (31, 31) is cell (3, 3) and magenta.
TEST(ImageDecode, PlaceholderIsAMagentaAndWhiteChecker) {
    Image img = placeholderImage();
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.height, 32);
    auto at = [&](int x, int y) {
        const uint8_t* p = &img.rgba[size_t(y * img.width + x) * 4];
        return std::vector<uint8_t>{p[0], p[1], p[2], p[3]};
    };
    const std::vector<uint8_t> magenta{255, 0, 255, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(at(0, 0), magenta);
    EXPECT_EQ(at(8, 0), white);
    EXPECT_EQ(at(0, 8), white);
    EXPECT_EQ(at(8, 8), magenta);
    EXPECT_EQ(at(31, 31), magenta);
}

}  // namespace
}  // namespace px
