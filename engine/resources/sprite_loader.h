// Sprites made from picture files and atlas frame names, through the caches they are given
// (the game's: px::services().textures() and .frames()).
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <string>

#include "engine/core/ref.h"
#include "engine/core/sprite.h"

namespace px {

class SpriteFrameCache;
class TextureCache;

// A sprite showing a picture file relative to the asset root, loaded through `textures`. A file
// that cannot be loaded gives one log line naming it and the reason, and the sprite shows a
// placeholder.
RefPtr<Sprite> loadSprite(TextureCache& textures, const std::string& file);
// A sprite showing a frame of `frames`. A frame no loaded atlas holds
// gives one log line naming it, and the sprite shows a placeholder.
RefPtr<Sprite> spriteFromFrame(const SpriteFrameCache& frames, const std::string& frameName);
// Changes a sprite's picture to a file, or to a named frame, with the same placeholder and
// log line when it is missing. A null sprite is left alone.
void setSpriteFile(TextureCache& textures, Sprite* sprite, const std::string& file);
void setSpriteFrameName(const SpriteFrameCache& frames, Sprite* sprite,
                        const std::string& frameName);

}  // namespace px
