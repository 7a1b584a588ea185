// Pictures loaded once and shared, keyed by their path under the asset root.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/texture.h"

namespace px {

// When a picture file's pixels are decoded. Decode: at load, on the calling thread (what the
// resource tools and their tests use). DecodeAhead: the size from the file's header at load,
// the pixels on a worker thread at once, handed over when first needed (a window: the scene's
// first frame waits only for what is not done yet). SizesOnly: the size from the header, the
// pixels decoded only if something asks for them (the null renderer never does).
enum class PixelPolicy { Decode, DecodeAhead, SizesOnly };

class DecodeWorkers;
class SpriteFrameCache;

// One per running game, held by its services object (engine/services); tools and tests may
// make their own. Game-loop thread only.
class TextureCache {
  public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The picture at a path relative to the asset root, loaded on first use. When it cannot
    // be loaded, writes one log line with the path and the reason and returns a placeholder
    // (marked as such and not cached, so a later call tries the file again).
    RefPtr<Texture> addImage(const std::string& path);
    // The same without logging: nullptr and the reason in `error` on failure.
    RefPtr<Texture> load(const std::string& path, std::string& error);
    // Starts decoding, on the worker threads, every picture under a folder of the asset root
    // that is not cached yet, so that a scene built a moment later finds them ready (a loading
    // screen calls it for the scene it leads to). Only where pictures are decoded ahead (a
    // GPU renderer lives); elsewhere nothing happens. Returns the textures started: the
    // caller holds them until the scene has taken its own (another scene's sweep would drop
    // them meanwhile); once let go, the next removeUnusedTextures drops what no scene took.
    // Files that do not load are left for the scene to report. Without `subfolders`, only the
    // folder's own pictures.
    std::vector<RefPtr<Texture>> prefetchFolder(const std::string& folder, bool subfolders = true);
    // The same for one picture: the texture started, or nullptr when none was (cached
    // already, not decoded ahead here, or not loadable).
    RefPtr<Texture> prefetchFile(const std::string& path);
    // Before any game or window exists (process start): starts decoding every picture under a
    // folder of the asset root (FileSystem::setAssetRoot first) on worker threads, whatever
    // the pixel policy, so that they decode while the window and its GL context are made.
    // The next cache made adopts the workers, and its first load of each of these pictures
    // takes the one already decoding (pixels handed over when first needed, as with
    // DecodeAhead). Returns how many pictures were started. Main thread only.
    static size_t prefetchAtStart(const std::string& folder);
    // Drops the pictures started by prefetchAtStart that no cache has taken (once the scene
    // they were for is built).
    static void dropStartPrefetch();

    // A cached texture, or nullptr (never loads).
    RefPtr<Texture> getTextureForKey(const std::string& path) const;
    bool removeTextureForKey(const std::string& path);
    void removeTexture(Texture* texture);
    // Drops every texture that nothing but the cache refers to (no sprite, frame or other
    // holder). Returns how many were dropped.
    size_t removeUnusedTextures();
    void removeAllTextures();
    size_t textureCount() const { return textures_.size(); }
    // Cached keys in sorted order (for traces and tests).
    std::vector<std::string> keys() const;

    // The process-wide policy for pictures loaded from now on (Decode at start). SizesOnly
    // acts as DecodeAhead while a GPU renderer lives (noteGpuRenderer), since it will draw
    // every picture it is given.
    static void setPixelPolicy(PixelPolicy policy);
    static PixelPolicy pixelPolicy();
    // Called by GPU renderers when made (+1) and destroyed (-1).
    static void noteGpuRenderer(int change);

    // A new magenta and white checker texture marked as a placeholder.
    static RefPtr<Texture> makePlaceholder(const std::string& name);

  private:
    std::map<std::string, RefPtr<Texture>> textures_;
    // The threads that decode pictures ahead, started at the first picture decoded ahead and
    // stopped with the cache.
    std::shared_ptr<DecodeWorkers> workers_;
    int deferring_ = 0;  // ScopedDeferredDecoding objects alive
    friend class ScopedDeferredDecoding;
};

// Sets the pixel policy for its own life and puts the previous one back after.
// While alive, pictures this cache loads for decoding ahead are not decoded yet: a picture
// starts decoding on the workers when a sprite frame of it is looked up, when it is loaded
// again outside such a scope, or on the game-loop thread when its pixels are asked for. For
// pictures loaded long before they may be shown, so that their pixels do not take memory meanwhile.
class ScopedDeferredDecoding {
  public:
    explicit ScopedDeferredDecoding(TextureCache& cache) : cache_(cache) { ++cache_.deferring_; }
    ~ScopedDeferredDecoding() { --cache_.deferring_; }
    ScopedDeferredDecoding(const ScopedDeferredDecoding&) = delete;
    ScopedDeferredDecoding& operator=(const ScopedDeferredDecoding&) = delete;

  private:
    TextureCache& cache_;
};

class ScopedPixelPolicy {
  public:
    explicit ScopedPixelPolicy(PixelPolicy policy) : previous_(TextureCache::pixelPolicy()) {
        TextureCache::setPixelPolicy(policy);
    }
    ~ScopedPixelPolicy() { TextureCache::setPixelPolicy(previous_); }
    ScopedPixelPolicy(const ScopedPixelPolicy&) = delete;
    ScopedPixelPolicy& operator=(const ScopedPixelPolicy&) = delete;

  private:
    PixelPolicy previous_;
};

}  // namespace px
