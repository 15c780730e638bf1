#pragma once
// Base of nodes and components: a name, and a life block that weak handles share, so a handle can
// tell whether its object still exists after the object is gone.
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectLife {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<ObjectLife>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Destroy was called; the object still exists until the end of the frame.
    bool isBeingDestroyed() const { return beingDestroyed_; }
    const std::shared_ptr<ObjectLife>& life() const { return life_; }

protected:
    friend class Engine;
    friend class Node;
    void MarkBeingDestroyed() { beingDestroyed_ = true; }
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<ObjectLife> life_;
    bool beingDestroyed_ = false;
};

// A handle that reads as empty once its object has been destroyed.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* object) : ptr_(object) {
        if (object) life_ = object->life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Weak(const Weak<U>& other) : Weak(static_cast<T*>(other.get())) {}

    T* get() const { return (ptr_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    // Reads as a plain pointer, null once the object is gone, so a field can turn weak under its callers.
    operator T*() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    // Same object (or both empty), alive or not.
    bool Is(const T* other) const { return ptr_ == other; }
    // Any two handles whose objects compare, a base's and a derived's too.
    template <class U>
    bool operator==(const Weak<U>& other) const {
        return get() == other.get();
    }
    // Exact overloads: without them the conversion above and the converting constructors make
    // `weak == nullptr` and `weak == pointer` ambiguous.
    friend bool operator==(const Weak& weak, std::nullptr_t) { return weak.get() == nullptr; }
    friend bool operator==(const Weak& weak, T* object) { return weak.get() == object; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

}  // namespace engine
