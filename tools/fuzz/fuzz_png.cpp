// PNG pictures.
#include "engine/resources/image.h"
#include "tools/fuzz/fuzz_common.h"

// A failed decode passes; a successful one must have sides from 1 to kMaxImageSide and four bytes
// per pixel, so 3 by 2 needs 24.
PEBBLOX_FUZZ_ENTRY(png) {
    px::ImageResult r = px::decodePng(data, size);
    if (r.ok()) {
        const px::Image& im = r.image;
        if (im.width <= 0 || im.height <= 0 || im.width > px::kMaxImageSide ||
            im.height > px::kMaxImageSide ||
            im.rgba.size() != size_t(im.width) * size_t(im.height) * 4)
            PEBBLOX_FUZZ_FAIL();
    }
    return 0;
}
