#include "engine/text/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"

namespace px {

namespace {

// Open fonts by (real file, pixel size), kept for the life of the process: labels are made and
// changed often and reopening a large CJK font each time would be slow.
class FontCache {
  public:
    static FontCache& instance() {
        static FontCache cache;
        return cache;
    }
    // Returns the font or nullptr with the reason in error.
    TTF_Font* get(const std::string& file, int size, std::string& error) {
        if (!initialised_) {
            error = std::string("font engine init failed: ") + TTF_GetError();
            return nullptr;
        }
        auto key = std::make_pair(file, size);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(file.c_str(), size);
        if (!font) {
            error = TTF_GetError();
            if (error.empty()) error = "cannot open";
            return nullptr;
        }
        fonts_.emplace(key, font);
        return font;
    }

  private:
    FontCache() { initialised_ = TTF_WasInit() > 0 || TTF_Init() == 0; }
    ~FontCache() {
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
        if (initialised_) TTF_Quit();
    }
    bool initialised_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                   float size) {
    auto label = make<Label>();
    label->text_ = text;
    label->openFont(fontFile, size);
    label->rebuild();
    return label;
}

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
}

Label::~Label() = default;

bool Label::openFont(const std::string& fontFile, float size) {
    fontFile_ = fontFile;
    fontSize_ = size;
    font_ = nullptr;
    int pixels = int(std::lround(size));
    if (pixels <= 0) {
        log("Label: font %s: bad size %g", fontFile.c_str(), double(size));
        return false;
    }
    ResolvedPath path = FileSystem::check(fontFile);
    if (!path.ok()) {
        log("Label: font %s: %s", fontFile.c_str(), path.error.c_str());
        return false;
    }
    std::string error;
    font_ = FontCache::instance().get(path.full, pixels, error);
    if (!font_) {
        log("Label: font %s: %s", fontFile.c_str(), error.c_str());
        return false;
    }
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    rebuild();
}

void Label::setTextColor(Color4B color) {
    if (color == textColor_) return;
    textColor_ = color;
    rebuild();
}

void Label::rebuild() {
    auto* font = static_cast<TTF_Font*>(font_);
    if (!font) {
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    if (text_.empty()) {
        // Nothing to draw; the label keeps the height of one line so layouts do not jump.
        setTexture(static_cast<Texture*>(nullptr));
        setContentSize({0, float(TTF_FontHeight(font))});
        return;
    }
    // Glyphs are rendered white; the text colour is applied while converting so that the
    // alpha of the colour and the coverage of the glyph multiply exactly.
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = text_.find('\n') == std::string::npos
                               ? TTF_RenderUTF8_Blended(font, text_.c_str(), white)
                               : TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), white, 0);
    if (!surface) {
        log("Label: cannot render text with %s: %s", fontFile_.c_str(), TTF_GetError());
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        log("Label: cannot convert text pixels: %s", SDL_GetError());
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    int w = rgba->w, h = rgba->h;
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        const auto* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        uint8_t* dst = &pixels[size_t(y) * size_t(w) * 4];
        for (int x = 0; x < w; ++x) {
            dst[x * 4 + 0] = textColor_.r;
            dst[x * 4 + 1] = textColor_.g;
            dst[x * 4 + 2] = textColor_.b;
            dst[x * 4 + 3] = uint8_t((src[x * 4 + 3] * textColor_.a + 127) / 255);
        }
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);

    // The same texture is kept and updated so a renderer re-uploads it in place.
    if (textTexture_) {
        textTexture_->update(w, h, std::move(pixels));
    } else {
        textTexture_ = make<Texture>(w, h, std::move(pixels), "label:" + fontFile_);
    }
    setTexture(textTexture_.get());
}

}  // namespace px
