// Named rectangles of atlas pictures, added and removed an atlas file at a time.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/core/texture.h"
#include "engine/resources/value.h"

namespace px {

// One frame as an atlas file describes it (pixels, y down).
struct AtlasFrame {
    std::string name;
    Rect rect;
    Size sourceSize;
    Vec2 offset;
};

// An atlas file read into its picture path (relative to the asset root) and frames.
// `error` set: the atlas is unusable. `problems`: frames that were skipped and why.
struct AtlasData {
    std::string texturePath;
    std::vector<AtlasFrame> frames;
    std::vector<std::string> problems;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads an atlas's root dictionary; `atlasPath` places its picture and names it in messages.
AtlasData parseAtlas(const Value& root, const std::string& atlasPath);

class TextureCache;

// One per running game, beside its texture cache (engine/services). Game-loop thread only.
class SpriteFrameCache {
  public:
    // Atlas pictures load through `textures`, which must outlive this cache.
    explicit SpriteFrameCache(TextureCache& textures);
    ~SpriteFrameCache();
    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

    TextureCache& textures() const { return textures_; }

    // Adds the frames of an atlas file, its picture coming from the texture cache.
    // Adding an atlas that is already loaded does nothing. Any fault writes one log line
    // naming the atlas: an unreadable or malformed atlas adds nothing (returns false);
    // malformed frames are skipped; a missing picture leaves its frames showing a placeholder.
    bool addSpriteFramesWithFile(const std::string& atlasPath);
    // Removes the frames that atlas added (frames another atlas replaced since stay).
    void removeSpriteFramesFromFile(const std::string& atlasPath);
    bool isAtlasLoaded(const std::string& atlasPath) const;

    // A frame by name, or nullptr (quiet).
    RefPtr<SpriteFrame> getSpriteFrameByName(const std::string& name) const;
    // A frame by name; when missing, one log line and a placeholder frame.
    RefPtr<SpriteFrame> findFrame(const std::string& name) const;
    bool hasFrame(const std::string& name) const { return frames_.count(name) > 0; }
    void addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    void removeAll();
    size_t frameCount() const { return frames_.size(); }

  private:
    TextureCache& textures_;
    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string atlas;  // cleaned path of the atlas that added it; empty when added alone
    };
    std::map<std::string, Entry> frames_;
    std::map<std::string, std::vector<std::string>> atlases_;  // atlas -> frame names
};

}  // namespace px
