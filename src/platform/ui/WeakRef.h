// WeakRef: a reference to a node or component that reads as null once the object is gone, so a late
// callback (a picture download, a tween, a reply) lands nowhere. Main thread only for Get(); copying
// a WeakRef to another thread and back is fine.
#pragma once

#include <memory>

namespace Platform {

// Base of everything a WeakRef can point at. Copies get a lifetime of their own.
class Weakable {
  public:
    Weakable() = default;
    Weakable(const Weakable&) : lifetime(std::make_shared<char>()) {}
    Weakable& operator=(const Weakable&) { return *this; }
    virtual ~Weakable() = default;

    // Expires when this object dies; tweens link to it so they stop with their target.
    std::weak_ptr<const void> Lifetime() const { return lifetime; }

  private:
    std::shared_ptr<char> lifetime = std::make_shared<char>();
};

template <typename T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(std::nullptr_t) {}
    WeakRef(T* object) : object(object) {
        if (object) lifetime = static_cast<const Weakable*>(object)->Lifetime();
    }
    WeakRef(T& object) : WeakRef(&object) {}

    T* Get() const { return lifetime.expired() ? nullptr : object; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const WeakRef& other) const { return Get() == other.Get(); }
    void Reset() { *this = WeakRef(); }

  private:
    T* object = nullptr;
    std::weak_ptr<const void> lifetime;
};

}  // namespace Platform
