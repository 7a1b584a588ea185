// Memory for a picture's decoded pixels.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <cstddef>
#include <cstdint>

namespace px {

// A block of bytes for decoded pixels, owned and move-only. Blocks of kOwnPagesFrom bytes
// or more get pages of their own, returned to the system when the block goes: a picture is
// decoded, handed to the GPU and freed, and in the common heap such blocks leave holes that
// the GPU driver's stores, made meanwhile, keep from closing (town map 1 peaked 15 to 20 MB
// higher that way). Smaller blocks come from the heap.
class PixelBuffer {
  public:
    static constexpr size_t kOwnPagesFrom = size_t(1) << 20;

    PixelBuffer() = default;
    // `size` bytes, not cleared. Throws std::bad_alloc when there is no memory.
    explicit PixelBuffer(size_t size);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;
    ~PixelBuffer();

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Whether the block has pages of its own (for tests).
    bool ownsPages() const { return mapped_; }

  private:
    void reset() noexcept;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

}  // namespace px
