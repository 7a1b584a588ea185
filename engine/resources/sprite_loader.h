// Sprites made from picture files and atlas frame names, through the current caches.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <string>

#include "engine/core/ref.h"
#include "engine/core/sprite.h"

namespace px {

// A sprite showing a picture file relative to the asset root, loaded through the current
// texture cache. A file that cannot be loaded gives one log line naming it and the reason,
// and the sprite shows a placeholder.
RefPtr<Sprite> loadSprite(const std::string& file);
// A sprite showing a frame of the current sprite-frame cache. A frame no loaded atlas holds
// gives one log line naming it, and the sprite shows a placeholder.
RefPtr<Sprite> spriteFromFrame(const std::string& frameName);
// Changes a sprite's picture to a file, or to a named frame, with the same placeholder and
// log line when it is missing. A null sprite is left alone.
void setSpriteFile(Sprite* sprite, const std::string& file);
void setSpriteFrameName(Sprite* sprite, const std::string& frameName);

}  // namespace px
