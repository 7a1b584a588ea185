#include "engine/resources/image.h"

#include <png.h>

#include <cstring>

namespace px {

ImageResult decodePng(const uint8_t* data, size_t size) {
    ImageResult result;
    if (size == 0) {
        result.error = "empty file";
        return result;
    }
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        result.error = "not a PNG file";
        return result;
    }
    // The simplified reader converts every colour type and depth to 8-bit RGBA and reports
    // damage through `message` without longjmp crossing our frames.
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        result.error = std::string("bad PNG header: ") + png.message;
        png_image_free(&png);
        return result;
    }
    if (png.width == 0 || png.height == 0 || png.width > unsigned(kMaxImageSide) ||
        png.height > unsigned(kMaxImageSide)) {
        result.error = "picture size " + std::to_string(png.width) + "x" +
                       std::to_string(png.height) + " out of range";
        png_image_free(&png);
        return result;
    }
    png.format = PNG_FORMAT_RGBA;
    Image& img = result.image;
    img.width = int(png.width);
    img.height = int(png.height);
    img.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr)) {
        result.error = std::string("bad PNG data: ") + png.message;
        result.image = Image();
        png_image_free(&png);
        return result;
    }
    png_image_free(&png);
    return result;
}

Image placeholderImage() {
    constexpr int kSide = 32, kCell = 8;
    Image img;
    img.width = img.height = kSide;
    img.rgba.resize(size_t(kSide) * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            uint8_t* p = &img.rgba[(size_t(y) * kSide + size_t(x)) * 4];
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    return img;
}

}  // namespace px
