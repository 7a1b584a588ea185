// Label's behaviour in every build; the glyphs come from the build's font backend
// (engine/text/font_backend.h).
#include "engine/text/label.h"

#include <cmath>
#include <utility>

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/text/font_backend.h"

namespace px {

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
    font_ = fonts::open(path.full, pixels, error);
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
    auto* font = static_cast<const fonts::Font*>(font_);
    if (!font) {
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    if (text_.empty()) {
        // Nothing to draw; the label keeps the height of one line so layouts do not jump.
        setTexture(static_cast<Texture*>(nullptr));
        setContentSize({0, fonts::lineHeight(*font)});
        return;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> coverage;
    std::string error;
    if (!fonts::render(*font, text_, w, h, coverage, error)) {
        log("Label: cannot render text with %s: %s", fontFile_.c_str(), error.c_str());
        setTexture(static_cast<Texture*>(nullptr));
        return;
    }
    // Glyphs come as coverage; the text colour is applied here so that the alpha of the
    // colour and the coverage of the glyph multiply exactly once.
    std::vector<uint8_t> pixels(coverage.size() * 4);
    for (size_t i = 0; i < coverage.size(); ++i) {
        pixels[i * 4 + 0] = textColor_.r;
        pixels[i * 4 + 1] = textColor_.g;
        pixels[i * 4 + 2] = textColor_.b;
        pixels[i * 4 + 3] = uint8_t((coverage[i] * textColor_.a + 127) / 255);
    }
    // The same texture is kept and updated so a renderer re-uploads it in place.
    if (textTexture_) {
        textTexture_->update(w, h, std::move(pixels));
    } else {
        textTexture_ = make<Texture>(w, h, std::move(pixels), "label:" + fontFile_);
    }
    setTexture(textTexture_.get());
}

}  // namespace px
