// Text drawn from a TrueType font, shown as a sprite.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <string>

#include "engine/core/sprite.h"

namespace px {

// A one-texture text sprite: the UTF-8 string (any script the font covers, Chinese included)
// is rendered with anti-aliasing into a texture whose size is the content size. Lines are split
// at '\n'. The anchor is the centre. A font that cannot be opened is logged once, naming the
// path and the reason, and the label then shows nothing.
class Label : public Sprite {
  public:
    // fontFile is relative to the asset root; size is the font's pixel size in design units.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                       float size);
    Label();
    ~Label() override;

    std::string typeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Colour of the glyphs (alpha included); white by default. The node colour and opacity
    // still tint the whole label on top of it.
    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }
    // Whether the font was opened.
    bool hasFont() const { return font_ != nullptr; }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }

  private:
    bool openFont(const std::string& fontFile, float size);
    void rebuild();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 0;
    Color4B textColor_{255, 255, 255, 255};
    void* font_ = nullptr;  // the font backend's open font (engine/text/font_backend.h)
    RefPtr<Texture> textTexture_;
};

}  // namespace px
