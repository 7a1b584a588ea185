#include "engine/resources/sprite_loader.h"

#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"

namespace px {

RefPtr<Sprite> loadSprite(const std::string& file) {
    auto sprite = Sprite::create();
    setSpriteFile(sprite, file);
    return sprite;
}

RefPtr<Sprite> spriteFromFrame(const std::string& frameName) {
    auto sprite = Sprite::create();
    setSpriteFrameName(sprite, frameName);
    return sprite;
}

void setSpriteFile(Sprite* sprite, const std::string& file) {
    if (!sprite) return;
    RefPtr<Texture> picture = TextureCache::current().addImage(file);
    sprite->setTexture(picture);
}

void setSpriteFrameName(Sprite* sprite, const std::string& frameName) {
    if (!sprite) return;
    RefPtr<SpriteFrame> frame = SpriteFrameCache::current().findFrame(frameName);
    sprite->setSpriteFrame(frame);
}

}  // namespace px
