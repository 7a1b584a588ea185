// Sprite-frame atlases: a property list read as an atlas description.
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "tools/fuzz/fuzz_common.h"

PEBBLOX_FUZZ_ENTRY(atlas) {
    px::PlistResult r = px::parsePlist(pebblox_fuzz::asText(data, size), "res/fuzz/atlas.plist");
    if (!r.ok()) return 0;
    px::AtlasData atlas = px::parseAtlas(r.value, "res/fuzz/atlas.plist");
    for (const px::AtlasFrame& f : atlas.frames) {
        // Frames that pass must describe a drawable rectangle.
        if (!(f.rect.size.width >= 0 && f.rect.size.height >= 0)) PEBBLOX_FUZZ_FAIL();
    }
    return 0;
}
