#include "engine/animation/scene_assets.h"

#include "engine/animation/armature_data.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"

namespace px {

bool SceneAssets::addAtlas(const std::string& plistPath) {
    atlases_.push_back(plistPath);
    return SpriteFrameCache::current().addSpriteFramesWithFile(plistPath);
}

bool SceneAssets::addArmature(const std::string& path) {
    armatures_.push_back(path);
    return ArmatureDataManager::current().addArmatureFileInfo(path);
}

void SceneAssets::release() {
    if (atlases_.empty() && armatures_.empty()) return;
    if (owner_) owner_->removeAllChildren();
    for (const std::string& atlas : atlases_)
        SpriteFrameCache::current().removeSpriteFramesFromFile(atlas);
    for (const std::string& file : armatures_)
        ArmatureDataManager::current().removeArmatureFileInfo(file);
    TextureCache::current().removeUnusedTextures();
    atlases_.clear();
    armatures_.clear();
}

}  // namespace px
