// The largest single allocation made through operator new while a probe lives, so that a test
// can show that a small damaged file never asks for a huge block. Include this header in
// exactly one source file of a test program: it replaces the global operator new and delete.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace px::testing {

inline std::atomic<size_t>& largestAllocation() {
    static std::atomic<size_t> largest{0};
    return largest;
}

// Starts counting from zero; largest() is the biggest request since.
struct AllocationProbe {
    AllocationProbe() { largestAllocation() = 0; }
    size_t largest() const { return largestAllocation(); }
};

}  // namespace px::testing

// The replacements pair malloc with free themselves; the compiler cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    size_t seen = px::testing::largestAllocation().load();
    while (n > seen && !px::testing::largestAllocation().compare_exchange_weak(seen, n)) {
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
