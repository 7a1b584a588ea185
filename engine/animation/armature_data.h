// Skeletal animation data read from "*.ExportJson" files, and the registry of loaded files.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"

namespace px {

// A bone's transform relative to its parent, its opacity and its picture.
struct BonePose {
    float x = 0, y = 0;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1, scaleY = 1;
    float opacity = 255;  // 0..255
    std::string image;    // relative to the asset root; empty: no picture
};

struct BoneData {
    std::string name;
    std::string parent;  // empty for a root bone
    int parentIndex = -1;
    float z = 0;  // draw order, lower first; equal z in file order
    Vec2 anchor{0.5f, 0.5f};
    BonePose rest;
};

// Keys carry every property: the ones a key leaves out were filled in from the key before it
// (or the bone's rest pose) when the file was read.
struct TrackKey {
    double t = 0;  // seconds
    BonePose pose;
};

struct TrackData {
    int bone = 0;
    std::vector<TrackKey> keys;  // ascending t
};

struct AnimationData {
    std::string name;
    float duration = 0;
    bool loop = false;
    std::vector<TrackData> tracks;
};

struct ArmatureData {
    std::string name;
    std::string file;  // the file it came from
    Rect box;          // armature space, origin at the node's position, y up
    std::vector<BoneData> bones;
    std::vector<int> parentsFirst;  // bone indices, every parent before its children
    std::vector<int> drawOrder;     // bone indices by z, then file order
    std::vector<AnimationData> animations;

    int findBone(const std::string& name) const;
    const AnimationData* findAnimation(const std::string& name) const;
};

// The pose of a track at time t (seconds from the animation's start): numbers interpolated
// linearly between the keys around t, the picture of the last key at or before t; before the
// first key the first key's pose, after the last one the last key's.
BonePose sampleTrack(const TrackData& track, double t);

struct ArmatureFile {
    std::vector<std::shared_ptr<const ArmatureData>> armatures;
    std::string error;  // set when the file is unusable (names the file and the fault)
    bool ok() const { return error.empty(); }
};

// Parses a document; `path` places its pictures and names it in errors. Never logs.
ArmatureFile parseArmatureFile(std::string_view document, const std::string& path);

class TextureCache;

// Armature files registered by the game, and the armatures they hold, by name. One per running
// game, held by its services object (engine/services). Game-loop thread only.
class ArmatureDataManager {
  public:
    // The armatures' pictures load through `textures`, which must outlive this registry.
    explicit ArmatureDataManager(TextureCache& textures) : textures_(textures) {}
    ArmatureDataManager(const ArmatureDataManager&) = delete;
    ArmatureDataManager& operator=(const ArmatureDataManager&) = delete;
    TextureCache& textures() const { return textures_; }

    // Reads a file under the asset root and registers its armatures (a later file's armature
    // replaces one of the same name). Registering a file again does nothing. An unreadable or
    // malformed file writes one log line with the path and the reason, and adds nothing.
    bool addArmatureFileInfo(const std::string& path);
    // Forgets the armatures that file registered. Armature nodes already made keep working.
    void removeArmatureFileInfo(const std::string& path);
    bool isFileLoaded(const std::string& path) const;

    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    size_t armatureCount() const { return armatures_.size(); }

  private:
    TextureCache& textures_;
    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    std::map<std::string, std::vector<std::string>> files_;  // cleaned path -> armature names
};

}  // namespace px
