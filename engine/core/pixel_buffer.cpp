/*
 * Takes a block from mmap or new[] and notes which in mapped_, so that reset() frees it by the
 * matching call. Moves carry pointer, size and flag together and leave the source empty.
 */
#include "engine/core/pixel_buffer.h"

#include <new>
#include <utility>

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace px {

PixelBuffer::PixelBuffer(size_t size) : size_(size) {
    // data_ stays null here, and the delete[] in reset() does nothing on null.
    if (size == 0) return;
#if !defined(__EMSCRIPTEN__)
    // The browser's memory is one growing array: there, every block comes from the heap.
    if (size >= kOwnPagesFrom) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            size_ = 0;
            throw std::bad_alloc();
        }
        data_ = static_cast<uint8_t*>(p);
        mapped_ = true;
        return;
    }
#endif
    data_ = new uint8_t[size];
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    // Without this test a self-move would free its own block in reset() and end up empty.
    if (this != &other) {
        reset();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

PixelBuffer::~PixelBuffer() {
    reset();
}

void PixelBuffer::reset() noexcept {
#if !defined(__EMSCRIPTEN__)
    if (mapped_) {
        // munmap needs the mapped length, so size_ may be cleared only after this call.
        munmap(data_, size_);
    } else {
        delete[] data_;
    }
#else
    delete[] data_;
#endif
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

}  // namespace px
