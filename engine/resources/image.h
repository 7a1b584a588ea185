// Decoding pictures into RGBA8 pixels.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/pixel_buffer.h"

namespace px {

// Pixels as RGBA8, rows top to bottom, alpha not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct ImageResult {
    Image image;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Pictures larger than this on either side are refused (a damaged header must not make us
// allocate gigabytes).
constexpr int kMaxImageSide = 16384;

// Decodes a PNG of any colour type and bit depth (palette, grey, 16-bit, with or without
// alpha or a transparency chunk, interlaced or not). Never logs.
ImageResult decodePng(const uint8_t* data, size_t size);
// The same into a pixel buffer (the image's rgba stays empty); on failure the buffer is empty.
ImageResult decodePng(const uint8_t* data, size_t size, PixelBuffer& pixels);
// Reads only what comes before the pixel data: the size and whether the layout is one
// decodePng takes (the image's rgba stays empty). Cheap: nothing is inflated. Never logs.
ImageResult readPngHeader(const uint8_t* data, size_t size);

// The stand-in for a picture that could not be loaded: a 32 x 32 magenta and white checker.
Image placeholderImage();

}  // namespace px
