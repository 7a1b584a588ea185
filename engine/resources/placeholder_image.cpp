// The stand-in picture, the same in every build (the PNG decoders are the build's own:
// image.cpp with libpng natively, web_image.cpp with stb_image in the browser).
#include "engine/resources/image.h"

namespace px {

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
