// Intrusive reference counting for engine objects (nodes, actions, textures) and the smart
// pointers that hold them.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

namespace tiplow {

// Base of every reference-counted engine object. Objects start with a count of zero; the
// first RefPtr takes ownership. Not copyable: identity matters (parents, targets, caches).
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() const noexcept { ++count_; }
    void release() const noexcept {
        if (--count_ == 0) delete this;
    }
    [[nodiscard]] long referenceCount() const noexcept { return count_; }

    // Token shared with weak references; expires when this object is destroyed.
    [[nodiscard]] std::shared_ptr<const bool> aliveToken() const;

private:
    mutable long count_ = 0;
    mutable std::shared_ptr<bool> alive_;
};

// Strong, owning pointer to a Ref-derived object.
template <class T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    RefPtr(std::nullptr_t) noexcept {}
    RefPtr(T* p) noexcept : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) noexcept : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) noexcept : RefPtr(static_cast<T*>(o.get())) {}
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    [[nodiscard]] T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    operator T*() const noexcept { return p_; }

private:
    T* p_ = nullptr;
};

template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// Non-owning reference that reads as null once the object is gone.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : p_(p), alive_(p ? p->aliveToken() : nullptr) {}
    WeakRef& operator=(T* p) {
        *this = WeakRef(p);
        return *this;
    }
    [[nodiscard]] T* get() const { return alive_.expired() ? nullptr : p_; }
    [[nodiscard]] bool expired() const { return get() == nullptr; }
    void reset() { *this = WeakRef(); }

private:
    T* p_ = nullptr;
    std::weak_ptr<const bool> alive_;
};

}  // namespace tiplow
