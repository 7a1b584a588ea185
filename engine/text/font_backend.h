// The font rasteriser behind Label (engine/text/label.cpp), one per build: SDL2_ttf natively
// (sdl_font.cpp), stb_truetype in the browser (web_font.cpp). Internal to engine/text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace px::fonts {

// An open font at one pixel size, shared by every label using it and kept for the process's
// life; opaque outside the backend.
struct Font;

// The font in `file` (a real path) at `pixels`, opened once per (file, size); nullptr with the
// reason in `error` when it cannot be opened.
Font* open(const std::string& file, int pixels, std::string& error);
// The height of one line of text.
float lineHeight(const Font& font);
// Rasterises non-empty UTF-8 text (lines split at '\n') as anti-aliased coverage, one byte a
// pixel (w x h, top row first); false with the reason in `error`.
bool render(const Font& font, const std::string& text, int& w, int& h,
            std::vector<uint8_t>& coverage, std::string& error);

}  // namespace px::fonts
