// A picture in memory, drawn by whichever renderer is active.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/pixel_buffer.h"
#include "engine/core/ref.h"

namespace px {

// Renderer-owned GPU data attached to a texture; destroyed with the texture.
class TextureGpuData {
  public:
    virtual ~TextureGpuData() = default;
};

// Makes a texture's pixels when they are first needed (a picture file decoded on demand or
// ahead of need on a worker thread). Called on the game-loop thread only.
class PixelSource {
  public:
    virtual ~PixelSource() = default;
    // Exactly width * height * 4 bytes; `failed` is set when the picture could not be decoded
    // (the pixels are then a stand-in and the source has logged why).
    virtual PixelBuffer produce(bool& failed) = 0;
    // True when produce() would hand over pixels made already (decoded ahead of need), without
    // decoding on the calling thread.
    virtual bool ready() const { return false; }
    // Starts making the pixels ahead of need if that was put off (a picture loaded for later
    // whose first showing is near). Game-loop thread.
    virtual void want() {}
};

// RGBA8 pixels, rows top to bottom, premultiplied alpha is NOT applied.
// A renderer uploads the pixels on first use and again whenever version() changes.
class Texture : public Ref {
  public:
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
    // A texture whose size is known and whose pixels come from `source` when first asked for.
    Texture(int width, int height, std::shared_ptr<PixelSource> source, std::string name = {});
    // A width x height texture filled with one colour.
    static RefPtr<Texture> solid(int width, int height, Color4B color, std::string name = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {float(width_), float(height_)}; }
    // The file (relative to the asset root) this texture was loaded from, or a descriptive name.
    const std::string& name() const { return name_; }
    // The pixels, width * height * 4 bytes, made first if they come from a source and are not
    // in memory (this may decode a picture). What renderers upload from: no copy is made.
    struct View {
        const uint8_t* data;
        size_t size;
    };
    View pixelData() const {
        if (!pixelsHeld_) producePixels();
        if (source_) return {made_.data(), made_.size()};
        return {rgba_.data(), rgba_.size()};
    }
    // The same as a vector. A texture made from a source copies its pixels into one the first
    // time (for readers such as tests; renderers use pixelData()).
    const std::vector<uint8_t>& pixels() const;
    // True while the pixels are in memory (a source's texture holds none until asked).
    bool holdsPixels() const { return pixelsHeld_; }
    // True when pixels() costs no decoding: they are held, or their source has made them.
    bool pixelsReady() const { return pixelsHeld_ || (source_ && source_->ready()); }
    // Tells a source whose decoding was put off that the pixels will be needed soon.
    void want() const {
        if (!pixelsHeld_ && source_) source_->want();
    }
    // Drops the pixels of a texture that can make them again from its source (after the GPU
    // has its copy); the version stays, so nothing is uploaded again. False when kept.
    bool releasePixels();
    // Replaces the pixels (same or new size); bumps the version so renderers re-upload.
    void update(int width, int height, std::vector<uint8_t> rgba);
    uint64_t version() const { return version_; }
    // A stable identity for batching and caches (unique per texture for the process).
    uint64_t id() const { return id_; }
    // True for the stand-in picture given when a file could not be loaded.
    bool isPlaceholder() const { return placeholder_; }
    void setPlaceholder(bool p) { placeholder_ = p; }

    TextureGpuData* gpuData() const { return gpu_.get(); }
    void setGpuData(std::unique_ptr<TextureGpuData> d) { gpu_ = std::move(d); }

  private:
    void producePixels() const;

    int width_, height_;
    mutable std::vector<uint8_t> rgba_;
    mutable PixelBuffer made_;  // pixels a source made (rgba_ then holds a copy, if asked)
    mutable bool pixelsHeld_ = true;
    std::shared_ptr<PixelSource> source_;
    std::string name_;
    uint64_t version_ = 1;
    uint64_t id_;
    mutable bool placeholder_ = false;
    std::unique_ptr<TextureGpuData> gpu_;
};

// A named rectangle of a texture (an atlas frame or a whole picture).
class SpriteFrame : public Ref {
  public:
    // rect: pixels in the texture, origin top-left, y down. originalSize: untrimmed size;
    // offset: top-left of the trimmed rectangle inside the untrimmed picture (y down).
    SpriteFrame(RefPtr<Texture> texture, Rect rect, Size originalSize, Vec2 offset,
                std::string name = {});
    static RefPtr<SpriteFrame> wholeTexture(RefPtr<Texture> texture);

    Texture* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    const Size& originalSize() const { return originalSize_; }
    const Vec2& offset() const { return offset_; }
    const std::string& name() const { return name_; }

  private:
    RefPtr<Texture> texture_;
    Rect rect_;
    Size originalSize_;
    Vec2 offset_;
    std::string name_;
};

}  // namespace px
