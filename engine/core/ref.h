// Intrusive reference counting for engine objects.
#pragma once
#include <cassert>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace px {

namespace detail {
// Shared by an object and its weak handles: says whether the object still lives. Counted by
// the handles and by the object itself, so it outlives whichever goes last.
struct WeakControl {
    int32_t holders = 1;  // the object's own hold
    bool alive = true;
    void hold() { ++holders; }
    // Out of line: frees the block when the last holder goes.
    void drop();
};
}  // namespace detail

// Base of every reference-counted engine object. Starts with a count of 0; the first
// RefPtr that takes it raises the count to 1. Not thread-safe: game-loop thread only.
class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // Out of line: an inline one would let the compiler guess, where a derived object is
    // deleted, that it is a bare Ref freed by the global delete (nodes have their own).
    virtual ~Ref();

    void retain() { ++refs_; }
    void release() {
        assert(refs_ > 0 && "release of an object with no references");
        if (--refs_ == 0) {
            // Weak handles answer null before any destructor runs, so a destructor that
            // reaches back through a handle (a callback, a registry) never sees a dying node.
            expireWeakRefs();
            delete this;
        }
    }
    int32_t referenceCount() const { return refs_; }

    // The control block of this object's weak handles, made on first use (engine/core/weak_ref.h).
    detail::WeakControl* weakControl() {
        if (!weak_) weak_ = new detail::WeakControl;
        return weak_;
    }

  private:
    void expireWeakRefs() {
        if (weak_) {
            weak_->alive = false;
            std::exchange(weak_, nullptr)->drop();
        }
    }

    // The count last, so that a subclass's first small fields fill the room after it on the
    // object's first cache line (nodes keep their drawing fields there).
    detail::WeakControl* weak_ = nullptr;
    int32_t refs_ = 0;
};

// Owning smart pointer for Ref-derived objects.
template <typename T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> RefPtr(const RefPtr<U>& o)
        : RefPtr(static_cast<T*>(o.get())) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) {
        RefPtr(o).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        RefPtr(std::move(o)).swap(*this);
        return *this;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->release();
    }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const& { return p_ != nullptr; }
    explicit operator bool() const&& { return p_ != nullptr; }
    // Only a held pointer converts: a raw pointer taken from a temporary would dangle as soon
    // as the statement ends (`Node* n = Sprite::create()`). Pass the temporary to an owner that
    // takes a RefPtr, or keep it in a RefPtr first.
    operator T*() const& { return p_; }
    operator T*() const&& = delete;

  private:
    T* p_ = nullptr;
};

template <typename T, typename... Args>
RefPtr<T> make(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace px
