// PNG decoding for the browser build, with Debian's header-only stb_image in place of libpng.
#include "engine/resources/image.h"

#include <cstring>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace px {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The checks both entry points share; on success fills width and height from the header.
bool checkHeader(const uint8_t* data, size_t size, ImageResult& result, int& w, int& h) {
    // Tested ahead of the signature so that an empty file gets its own message rather than "not a
    // PNG file".
    if (size == 0) {
        result.error = "empty file";
        return false;
    }
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        result.error = "not a PNG file";
        return false;
    }
    // stb_image takes the length as an int; this bound keeps the int(size) casts here and in
    // decodePng exact.
    if (size > size_t(INT32_MAX)) {
        result.error = "bad PNG: file too large";
        return false;
    }
    int channels = 0;
    // Reads the dimensions without decoding pixels, so the side limit below applies before
    // decodePng allocates an image.
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        result.error = std::string("bad PNG: ") + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        result.error = "bad PNG: size out of range";
        return false;
    }
    return true;
}

}  // namespace

ImageResult decodePng(const uint8_t* data, size_t size) {
    ImageResult result;
    int w = 0, h = 0;
    if (!checkHeader(data, size, result, w, h)) return result;
    int dw = 0, dh = 0, channels = 0;
    // The final 4 forces RGBA output whatever the file holds; channels receives the file's own
    // count, so the byte count below uses 4 instead. A 2 x 3 image gives 24 bytes.
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &dw, &dh, &channels, 4);
    if (!pixels) {
        result.error = std::string("bad PNG: ") + stbi_failure_reason();
        return result;
    }
    result.image.width = dw;
    result.image.height = dh;
    result.image.rgba.assign(pixels, pixels + size_t(dw) * size_t(dh) * 4);
    stbi_image_free(pixels);
    return result;
}

// On failure rgba is empty, so pixels is replaced by an empty buffer and the error travels in the
// result.
ImageResult decodePng(const uint8_t* data, size_t size, PixelBuffer& pixels) {
    ImageResult result = decodePng(data, size);
    pixels = PixelBuffer(result.image.rgba.size());
    if (!pixels.empty())
        std::memcpy(pixels.data(), result.image.rgba.data(), result.image.rgba.size());
    // Swapping with a temporary releases the capacity, which clear() would keep; width and height
    // stay in the result.
    std::vector<uint8_t>().swap(result.image.rgba);
    return result;
}

// Success vouches for the header only: damaged pixel data can still make decodePng fail.
ImageResult readPngHeader(const uint8_t* data, size_t size) {
    ImageResult result;
    int w = 0, h = 0;
    if (!checkHeader(data, size, result, w, h)) return result;
    result.image.width = w;
    result.image.height = h;
    return result;
}

}  // namespace px
