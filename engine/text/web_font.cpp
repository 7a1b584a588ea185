// The browser build's font backend of Label: glyphs rasterised with Debian's header-only
// stb_truetype from the pack's own fonts, in place of SDL2_ttf. Sizes follow the desktop
// build: the pixel size is the font's em, a line is ascent to descent high, and lines split at
// '\n' are centred under each other.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "engine/text/font_backend.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace px::fonts {

// Turns UTF-8 text into an 8-bit coverage bitmap. open looks a font up by file and size in a
// process-wide cache, which loads it on first use and keeps ownership of the returned pointer.
// render decodes the text, splits it into lines and measures each one to size the bitmap, then
// walks the lines again to draw. Both walks step by the same advances and kerning, so the measured
// widths match where the glyphs land.
struct Font {
    // stbtt_InitFont stores a pointer into these bytes in info, so they must stay unchanged for as
    // long as info is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0;
    int ascent = 0, descent = 0, lineGap = 0;  // unscaled
    // descent is negative for a font that reaches below the baseline, so subtracting it adds to
    // the height: 1900 and -500 at scale 0.0104 make 24.96, rounded up to 25.
    float lineHeight() const { return std::ceil((ascent - descent) * scale); }
};

namespace {

// Fonts by file and pixel size, kept for the process's life (the pack holds two).
class FontCache {
  public:
    static FontCache& instance() {
        static FontCache cache;
        return cache;
    }
    Font* get(const std::string& file, int size, std::string& error) {
        auto key = std::make_pair(file, size);
        // Only loaded fonts are stored, so a file that failed is tried again on the next call.
        if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "cannot read the file";
            return nullptr;
        }
        auto font = std::make_unique<Font>();
        font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
        if (font->data.size() < 12 || offset < 0 ||
            !stbtt_InitFont(&font->info, font->data.data(), offset)) {
            error = "not a TrueType font";
            return nullptr;
        }
        font->scale = stbtt_ScaleForMappingEmToPixels(&font->info, float(size));
        stbtt_GetFontVMetrics(&font->info, &font->ascent, &font->descent, &font->lineGap);
        // The map holds pointers and nothing erases them, so a returned Font keeps its address
        // when more fonts are added.
        return (fonts_[key] = std::move(font)).get();
    }

  private:
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
};

// Decodes UTF-8; a broken sequence gives U+FFFD and moves on by one byte.
std::vector<int> codepoints(const std::string& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 0xE2 >> 4 is 14, so three bytes. A stray
        // continuation byte (0x80 to 0xBF) matches no case and gives 0.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + size_t(n) > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. E2 82 AC starts as 2, becomes 130,
        // then 8364, which is U+20AC.
        int cp = n == 1 ? c : c & (0x7F >> n);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d >> 6) != 2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // Stepping one byte past a broken lead keeps the valid character behind it: C3 41 gives
        // U+FFFD, then 'A'.
        i += ok ? size_t(n) : 1;
    }
    return out;
}

float lineWidth(const Font& f, const std::vector<int>& line) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&f.info, line[i], &advance, &bearing);
        w += advance * f.scale;
        if (i + 1 < line.size())
            w += stbtt_GetCodepointKernAdvance(&f.info, line[i], line[i + 1]) * f.scale;
    }
    return w;
}

}  // namespace

Font* open(const std::string& file, int pixels, std::string& error) {
    return FontCache::instance().get(file, pixels, error);
}

float lineHeight(const Font& font) {
    return font.lineHeight();
}

bool render(const Font& font, const std::string& text, int& w, int& h,
            std::vector<uint8_t>& coverage, std::string&) {
    // Starting with one line keeps back() valid and gives empty text the height of a line.
    std::vector<std::vector<int>> lines(1);
    for (int cp : codepoints(text)) {
        if (cp == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(cp);
    }
    std::vector<float> widths;
    float maxWidth = 0;
    for (const auto& line : lines) {
        widths.push_back(lineWidth(font, line));
        maxWidth = std::max(maxWidth, widths.back());
    }
    float lineHeight = font.lineHeight();
    // At least one pixel each way, so empty text still yields a bitmap.
    w = std::max(1, int(std::ceil(maxWidth)));
    h = std::max(1, int(lineHeight * float(lines.size())));
    coverage.assign(size_t(w) * size_t(h), 0);
    float baseline = std::ceil(font.ascent * font.scale);
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        // A 60 pixel line in a 100 pixel bitmap starts at 20.
        float x = lines.size() > 1 ? (float(w) - widths[li]) / 2 : 0;
        int y0 = int(float(li) * lineHeight + baseline);
        for (size_t i = 0; i < line.size(); ++i) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font.info, line[i], &advance, &bearing);
            // The fraction of the pen position goes to the rasteriser and the whole part places
            // the bitmap: 12.25 draws with shift 0.25 at column 12 plus gx.
            float shift = x - std::floor(x);
            int gw = 0, gh = 0, gx = 0, gy = 0;
            unsigned char* glyph = stbtt_GetCodepointBitmapSubpixel(
                &font.info, font.scale, font.scale, shift, 0, line[i], &gw, &gh, &gx, &gy);
            int left = int(std::floor(x)) + gx, top = y0 + gy;
            // A glyph without an outline, such as a space, has a null bitmap and only moves the
            // pen.
            for (int gyy = 0; glyph && gyy < gh; ++gyy) {
                int py = top + gyy;
                if (py < 0 || py >= h) continue;
                for (int gxx = 0; gxx < gw; ++gxx) {
                    int px = left + gxx;
                    // Glyphs can overhang their advance, so pixels outside the bitmap are dropped.
                    if (px < 0 || px >= w) continue;
                    uint8_t& dst = coverage[size_t(py) * size_t(w) + size_t(px)];
                    // Taking the maximum keeps a neighbour's ink where glyph boxes overlap, and
                    // cannot overflow a byte as a sum could.
                    dst = std::max(dst, glyph[gyy * gw + gxx]);
                }
            }
            if (glyph) stbtt_FreeBitmap(glyph, nullptr);
            x += advance * font.scale;
            if (i + 1 < line.size())
                x += stbtt_GetCodepointKernAdvance(&font.info, line[i], line[i + 1]) * font.scale;
        }
    }
    return true;
}

}  // namespace px::fonts
