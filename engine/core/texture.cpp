/*
 * Holds a picture's bytes, given up front or made by a source at the first read. Source pixels
 * land in made_, and pixels() copies them into rgba_ for callers that want a vector.
 * releasePixels() empties both, so the next read produces them again, while update() drops the
 * source and leaves rgba_ as the only store.
 */
#include "engine/core/texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace px {

namespace {
std::atomic<uint64_t> nextTextureId{1};
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      name_(std::move(name)),
      id_(nextTextureId++) {
    // Pads a short vector with zeros and cuts a long one; a zero or negative side leaves no bytes.
    rgba_.resize(size_t(width_ > 0 ? width_ : 0) * size_t(height_ > 0 ? height_ : 0) * 4);
}

// pixelsHeld_ is declared before source_, so the null test runs before source is moved from. A
// null source gives a zero-filled texture.
Texture::Texture(int width, int height, std::shared_ptr<PixelSource> source, std::string name)
    : width_(width),
      height_(height),
      pixelsHeld_(source == nullptr),
      source_(std::move(source)),
      name_(std::move(name)),
      id_(nextTextureId++) {
    if (pixelsHeld_)
        rgba_.resize(size_t(width_ > 0 ? width_ : 0) * size_t(height_ > 0 ? height_ : 0) * 4);
}

void Texture::producePixels() const {
    bool failed = false;
    made_ = source_->produce(failed);
    const size_t want = size_t(width_ > 0 ? width_ : 0) * size_t(height_ > 0 ? height_ : 0) * 4;
    if (made_.size() != want) {
        // A source that broke its promise: the pixels it made, cut or padded with zeros.
        PixelBuffer fixed(want);
        // For a 2 x 2 texture want is 16: if 12 bytes were made, 12 are copied and 4 zeroed.
        const size_t keep = std::min(want, made_.size());
        if (keep) std::memcpy(fixed.data(), made_.data(), keep);
        if (want > keep) std::memset(fixed.data() + keep, 0, want - keep);
        made_ = std::move(fixed);
    }
    if (failed) placeholder_ = true;
    pixelsHeld_ = true;
}

const std::vector<uint8_t>& Texture::pixels() const {
    if (!pixelsHeld_) producePixels();
    // Differing sizes mean the copy is not made yet, as releasePixels() empties rgba_.
    if (source_ && rgba_.size() != made_.size())
        rgba_.assign(made_.data(), made_.data() + made_.size());
    return rgba_;
}

bool Texture::releasePixels() {
    // Without a source the pixels could not be made again, so they stay.
    if (!source_ || !pixelsHeld_) return false;
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<uint8_t>().swap(rgba_);
    made_ = PixelBuffer();
    pixelsHeld_ = false;
    return true;
}

RefPtr<Texture> Texture::solid(int width, int height, Color4B c, std::string name) {
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return make<Texture>(width, height, std::move(px), std::move(name));
}

void Texture::update(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    rgba_.resize(size_t(width_) * size_t(height_) * 4);
    source_.reset();  // these pixels replace whatever the source would make
    made_ = PixelBuffer();
    pixelsHeld_ = true;
    ++version_;
}

SpriteFrame::SpriteFrame(RefPtr<Texture> texture, Rect rect, Size originalSize, Vec2 offset,
                         std::string name)
    : texture_(std::move(texture)),
      rect_(rect),
      originalSize_(originalSize),
      offset_(offset),
      name_(std::move(name)) {}

RefPtr<SpriteFrame> SpriteFrame::wholeTexture(RefPtr<Texture> texture) {
    // Size and name are read before the texture pointer is moved away.
    Size s = texture->size();
    std::string n = texture->name();
    return make<SpriteFrame>(std::move(texture), Rect(0, 0, s.width, s.height), s, Vec2{},
                             std::move(n));
}

}  // namespace px
