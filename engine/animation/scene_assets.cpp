#include "engine/animation/scene_assets.h"

#include "engine/animation/armature_data.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"

#include <map>

#include "engine/resources/file_system.h"

namespace px {

namespace {
// How many live holders have each file, by kind and cleaned path. The next scene is built
// while the one it replaces still lives, so both may hold one atlas: the file is taken out of
// its cache only when the last holder lets it go.
std::map<std::string, int>& holders() {
    static std::map<std::string, int> counts;
    return counts;
}
std::string holdKey(char kind, const std::string& path) {
    ResolvedPath where = FileSystem::check(path);
    return std::string(1, kind) + (where.ok() ? where.relative : path);
}
void hold(const std::string& key) {
    ++holders()[key];
}
// True when this was the last holder.
bool letGo(const std::string& key) {
    auto it = holders().find(key);
    if (it == holders().end()) return true;
    if (--it->second > 0) return false;
    holders().erase(it);
    return true;
}
}  // namespace

bool SceneAssets::addAtlas(const std::string& plistPath) {
    atlasFiles_.push_back(plistPath);
    hold(holdKey('a', plistPath));
    return frames_.addSpriteFramesWithFile(plistPath);
}

bool SceneAssets::addArmature(const std::string& path) {
    armatureFiles_.push_back(path);
    hold(holdKey('j', path));
    return armatures_.addArmatureFileInfo(path);
}

void SceneAssets::release() {
    if (atlasFiles_.empty() && armatureFiles_.empty()) return;
    if (owner_) owner_->removeAllChildren();
    for (const std::string& atlas : atlasFiles_)
        if (letGo(holdKey('a', atlas))) frames_.removeSpriteFramesFromFile(atlas);
    for (const std::string& file : armatureFiles_)
        if (letGo(holdKey('j', file))) armatures_.removeArmatureFileInfo(file);
    frames_.textures().removeUnusedTextures();
    atlasFiles_.clear();
    armatureFiles_.clear();
}

}  // namespace px
