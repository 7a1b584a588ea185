/*
 * Makes sprites from a picture file or a named atlas frame, and switches existing sprites to
 * another one. The two creating functions pass a new sprite to the matching setter, so the lookup
 * in the caches is written once.
 */
#include "engine/resources/sprite_loader.h"

#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"

namespace px {

RefPtr<Sprite> loadSprite(TextureCache& textures, const std::string& file) {
    auto sprite = Sprite::create();
    setSpriteFile(textures, sprite, file);
    return sprite;
}

RefPtr<Sprite> spriteFromFrame(const SpriteFrameCache& frames, const std::string& frameName) {
    auto sprite = Sprite::create();
    setSpriteFrameName(frames, sprite, frameName);
    return sprite;
}

void setSpriteFile(TextureCache& textures, Sprite* sprite, const std::string& file) {
    if (!sprite) return;
    RefPtr<Texture> picture = textures.addImage(file);
    sprite->setTexture(picture);
}

void setSpriteFrameName(const SpriteFrameCache& frames, Sprite* sprite,
                        const std::string& frameName) {
    // Returning before the lookup means a null sprite causes no log line for a missing frame.
    if (!sprite) return;
    RefPtr<SpriteFrame> frame = frames.findFrame(frameName);
    sprite->setSpriteFrame(frame);
}

}  // namespace px
