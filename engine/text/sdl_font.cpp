// The native font backend of Label: SDL2_ttf.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <utility>

#include "engine/text/font_backend.h"

namespace px::fonts {

struct Font {
    TTF_Font* ttf = nullptr;
};

namespace {

// Open fonts by (real file, pixel size), kept for the life of the process: labels are made and
// changed often and reopening a large CJK font each time would be slow.
class FontCache {
  public:
    static FontCache& instance() {
        // Built on the first call, so SDL_ttf starts only when a font is first requested.
        static FontCache cache;
        return cache;
    }
    // The cache keeps ownership of the returned font. Sizes are separate entries: one file at 24
    // and 32 pixels is opened twice. A failed open is not stored, so the next request tries again.
    Font* get(const std::string& file, int size, std::string& error) {
        if (!initialised_) {
            error = std::string("font engine init failed: ") + TTF_GetError();
            return nullptr;
        }
        auto key = std::make_pair(file, size);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second.get();
        TTF_Font* ttf = TTF_OpenFont(file.c_str(), size);
        if (!ttf) {
            error = TTF_GetError();
            if (error.empty()) error = "cannot open";
            return nullptr;
        }
        auto font = std::make_unique<Font>();
        font->ttf = ttf;
        return (fonts_[key] = std::move(font)).get();
    }

  private:
    FontCache() { initialised_ = TTF_WasInit() > 0 || TTF_Init() == 0; }
    ~FontCache() {
        // Fonts must be closed while SDL_ttf is still running, hence before TTF_Quit.
        for (auto& [key, font] : fonts_) TTF_CloseFont(font->ttf);
        if (initialised_) TTF_Quit();
    }
    bool initialised_ = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<Font>> fonts_;
};

}  // namespace

Font* open(const std::string& file, int pixels, std::string& error) {
    return FontCache::instance().get(file, pixels, error);
}

float lineHeight(const Font& font) {
    return float(TTF_FontHeight(font.ttf));
}

bool render(const Font& font, const std::string& text, int& w, int& h,
            std::vector<uint8_t>& coverage, std::string& error) {
    // Glyphs are rendered white; their alpha is the coverage.
    SDL_Color white{255, 255, 255, 255};
    // The plain call does not split lines. The wrapped one, given width 0, breaks only at
    // newlines.
    SDL_Surface* surface = text.find('\n') == std::string::npos
                               ? TTF_RenderUTF8_Blended(font.ttf, text.c_str(), white)
                               : TTF_RenderUTF8_Blended_Wrapped(font.ttf, text.c_str(), white, 0);
    if (!surface) {
        error = TTF_GetError();
        return false;
    }
    // RGBA32 fixes the byte order in memory as R, G, B, A on any endianness, which puts alpha at
    // offset 3 for the copy below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // Released before the null check, so the failure path does not leak it.
    SDL_FreeSurface(surface);
    if (!rgba) {
        error = std::string("cannot convert text pixels: ") + SDL_GetError();
        return false;
    }
    w = rgba->w;
    h = rgba->h;
    coverage.assign(size_t(w) * size_t(h), 0);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        // Source rows are pitch bytes apart and may carry padding, while coverage is packed at w
        // bytes a row. With w = 5, pixel x = 2, y = 1 is read from byte pitch + 11 and written to
        // index 7.
        const auto* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        uint8_t* dst = &coverage[size_t(y) * size_t(w)];
        for (int x = 0; x < w; ++x) dst[x] = src[x * 4 + 3];
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace px::fonts
