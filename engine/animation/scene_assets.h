// What one scene loads at build (sprite-frame atlases, armature files), held so that
// it is released when the scene dies: first the owner's children go (they hold the pictures),
// then the atlases and armature files in the order they were added, then every texture no
// longer in use. A scene declares one as a member and fills it while it builds. A file that
// another live holder also holds (the next scene is built before the old one dies) stays in
// its cache until the last holder lets it go.
#pragma once
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace px {

class ArmatureDataManager;
class SpriteFrameCache;

class SceneAssets {
  public:
    // `owner` is the layer whose children are let go before the release; it and the caches
    // (the game's, px::services()) must outlive this holder (a member of the owner does).
    // Textures no longer used are swept from the atlases' texture cache.
    SceneAssets(Node* owner, SpriteFrameCache& frames, ArmatureDataManager& armatures)
        : owner_(owner), frames_(frames), armatures_(armatures) {}
    ~SceneAssets() { release(); }
    SceneAssets(const SceneAssets&) = delete;
    SceneAssets& operator=(const SceneAssets&) = delete;

    // Adds an atlas to the sprite-frame cache; false (with the cache's log line) when it
    // could not be read. Held either way, so that a partial load is released too.
    bool addAtlas(const std::string& plistPath);
    // Adds an armature export to the armature manager.
    bool addArmature(const std::string& path);
    // Releases everything now (the destructor does this too); the holder can be filled again.
    void release();

    const std::vector<std::string>& atlases() const { return atlasFiles_; }
    const std::vector<std::string>& armatures() const { return armatureFiles_; }

  private:
    Node* owner_;
    SpriteFrameCache& frames_;
    ArmatureDataManager& armatures_;
    std::vector<std::string> atlasFiles_;
    std::vector<std::string> armatureFiles_;
};

}  // namespace px
