// A weak handle to a reference-counted object: it answers null once the object is destroyed.
#pragma once
#include <utility>

#include "engine/core/ref.h"

namespace px {

// Refers to a Ref-derived object without owning it. get() costs one load and one test; the
// handle turns null the moment the object's last reference goes (before its destructors run),
// or when the object is destroyed without reference counting. Copies share one small control
// block made the first time a handle to the object is taken. Game-loop thread only.
//
// Use it for references that live outside the object's tree and may outlive it (a pending
// callback's target, a registry of open overlays); members a node keeps to its own children
// stay plain pointers.
template <typename T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* p) { assign(p); }
    WeakRef(const RefPtr<T>& p) { assign(p.get()); }
    WeakRef(const WeakRef& o) : p_(o.p_), c_(o.c_) {
        if (c_) c_->hold();
    }
    WeakRef(WeakRef&& o) noexcept
        : p_(std::exchange(o.p_, nullptr)), c_(std::exchange(o.c_, nullptr)) {}
    ~WeakRef() { reset(); }

    WeakRef& operator=(const WeakRef& o) {
        WeakRef(o).swap(*this);
        return *this;
    }
    WeakRef& operator=(WeakRef&& o) noexcept {
        WeakRef(std::move(o)).swap(*this);
        return *this;
    }
    WeakRef& operator=(T* p) {
        WeakRef(p).swap(*this);
        return *this;
    }
    WeakRef& operator=(const RefPtr<T>& p) { return *this = p.get(); }

    // The object, or nullptr once it is gone (or if the handle was never set).
    T* get() const { return c_ && c_->alive ? p_ : nullptr; }
    // An owning pointer for a use that may drop the last other reference meanwhile.
    RefPtr<T> lock() const { return RefPtr<T>(get()); }
    bool expired() const { return get() == nullptr; }
    explicit operator bool() const { return get() != nullptr; }

    void reset() {
        p_ = nullptr;
        if (c_) std::exchange(c_, nullptr)->drop();
    }
    void swap(WeakRef& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(c_, o.c_);
    }

    // Whether both refer to the same object (two expired handles of it still compare equal).
    friend bool operator==(const WeakRef& a, const WeakRef& b) { return a.c_ == b.c_; }

  private:
    void assign(T* p) {
        if (!p) return;
        p_ = p;
        c_ = static_cast<Ref*>(p)->weakControl();
        c_->hold();
    }

    T* p_ = nullptr;
    detail::WeakControl* c_ = nullptr;
};

}  // namespace px
