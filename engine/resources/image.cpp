#include "engine/resources/image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace px {

namespace {

// libpng reports errors through a callback that must not return; it jumps back to the
// setjmp in decodeInto. Everything the jump crosses is plain C data.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    char message[200];
};

void readFromMemory(png_structp png, png_bytep out, size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) png_error(png, "file is truncated");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

void onPngError(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof src->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Room for the decoded pixels in either kind of store.
uint8_t* makeRoom(std::vector<uint8_t>& pixels, size_t size) {
    pixels.resize(size);
    return pixels.data();
}
uint8_t* makeRoom(PixelBuffer& pixels, size_t size) {
    pixels = PixelBuffer(size);
    return pixels.data();
}

// Decodes into `pixels` and `rows`, which live in the caller so that no object with a
// destructor is created between setjmp and a possible jump.
template <typename Pixels>
bool decodeInto(PngSource& src, Pixels& pixels, std::vector<png_bytep>& rows, int& width,
                int& height, bool headerOnly) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(src.message, sizeof src.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(src.message, sizeof src.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, readFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Deflate packs at most 1032 bytes into one, so the bytes left in the file bound the pixel
    // rows it can hold: a header claiming more is refused before anything is allocated.
    double rawBytes = double(h) * double(png_get_rowbytes(png, info) + 1);
    if (rawBytes > double(src.size - src.pos) * 1032.0 + 1024.0)
        png_error(png, "picture data too short for the size in its header");
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Every colour type and depth becomes 8-bit RGBA; gamma chunks are ignored so that
    // pixel values come out as stored.
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unsupported pixel layout");
    if (headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        width = int(w);
        height = int(h);
        return true;
    }

    uint8_t* first = makeRoom(pixels, size_t(w) * size_t(h) * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = first + size_t(y) * size_t(w) * 4;
    png_read_image(png, rows.data());
    // Chunks after the pixels are not needed: a file cut just before its end still shows.
    png_destroy_read_struct(&png, &info, nullptr);
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace

namespace {

template <typename Pixels>
ImageResult readPng(const uint8_t* data, size_t size, bool headerOnly, Pixels& pixels) {
    ImageResult result;
    if (size == 0) {
        result.error = "empty file";
        return result;
    }
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        result.error = "not a PNG file";
        return result;
    }
    PngSource src{data, size, 0, {}};
    std::vector<png_bytep> rows;
    int width = 0, height = 0;
    if (!decodeInto(src, pixels, rows, width, height, headerOnly)) {
        pixels = Pixels();
        result.error = std::string("bad PNG: ") + src.message;
        return result;
    }
    result.image.width = width;
    result.image.height = height;
    return result;
}

ImageResult readPng(const uint8_t* data, size_t size, bool headerOnly) {
    std::vector<uint8_t> pixels;
    ImageResult result = readPng(data, size, headerOnly, pixels);
    result.image.rgba = std::move(pixels);
    return result;
}

}  // namespace

ImageResult decodePng(const uint8_t* data, size_t size) {
    return readPng(data, size, false);
}

ImageResult decodePng(const uint8_t* data, size_t size, PixelBuffer& pixels) {
    return readPng(data, size, false, pixels);
}

ImageResult readPngHeader(const uint8_t* data, size_t size) {
    return readPng(data, size, true);
}

}  // namespace px
