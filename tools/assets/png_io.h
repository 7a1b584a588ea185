// PNG encoding and decoding with libpng. Encoding is deterministic: no time or text chunks,
// fixed compression settings, RGB when every pixel is opaque and RGBA otherwise.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assets {

// The game refuses pictures larger than this on either side.
inline constexpr unsigned kMaxPictureSide = 16384;

// A decoded picture: straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint8_t alphaAt(int x, int y) const {
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
    }
};

// The PNG bytes of a Cairo ARGB32 surface (premultiplied colours are converted back).
std::vector<std::uint8_t> encodePng(cairo_surface_t* surface);

// Decodes a whole PNG file (every row, so a truncated file fails). On failure returns nothing
// and sets `error` to a plain reason that reads after "the picture" ("is cut short", ...).
std::optional<Image> decodePng(const std::filesystem::path& file, std::string& error);
std::optional<Image> decodePngBytes(const std::vector<std::uint8_t>& bytes, std::string& error);

// A Cairo ARGB32 surface holding `image` (caller destroys it).
cairo_surface_t* imageToSurface(const Image& image);

}  // namespace assets
