/*
 * Checks that the pixel buffer covers the given size, then hands it to libpng's simplified write
 * API, reporting either failure through the optional error string.
 */
#include "engine/render/png_io.h"

#include <png.h>

#include <cstring>

namespace px {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        if (error) *error = "writePng " + path + ": pixel buffer does not match the size";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // The 0 after the path keeps the samples at 8 bits, and the 0 after the pixels means tightly
    // packed rows.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        if (error) *error = "writePng " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace px
