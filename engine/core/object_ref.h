#pragma once
// Generation-checked handles to scene objects and to components on them.
//
// A handle stays safe after its object is destroyed: it then reads as missing. An object that is
// destroyed during a frame still exists (and is found) until the end of that frame.

#include <cstdint>

namespace cs {

class World;
class SceneObject;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(World* world, uint32_t index, uint32_t generation)
        : world_(world), index_(index), generation_(generation) {}

    // The object, or nullptr when the handle is empty or the object is gone.
    SceneObject* get() const;
    bool exists() const { return get() != nullptr; }
    explicit operator bool() const { return exists(); }
    // Dereferencing a missing object is a programmer's mistake and asserts.
    SceneObject* operator->() const;
    SceneObject& operator*() const { return *operator->(); }

    void reset() { *this = ObjectRef(); }
    bool empty() const { return world_ == nullptr; }
    bool operator==(const ObjectRef& o) const {
        return world_ == o.world_ && index_ == o.index_ && generation_ == o.generation_;
    }
    bool operator==(const SceneObject* o) const { return get() == o && o != nullptr; }

    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }
    World* world() const { return world_; }

private:
    World* world_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A handle to a component of type T: the component lives as long as its object.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(ObjectRef object, T* component) : object_(object), component_(component) {}

    T* get() const { return object_.exists() ? component_ : nullptr; }
    bool exists() const { return get() != nullptr; }
    explicit operator bool() const { return exists(); }
    T* operator->() const;
    T& operator*() const { return *operator->(); }
    const ObjectRef& object() const { return object_; }
    void reset() { *this = Ref(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};

void fail_missing_reference(const char* what);

template <class T>
T* Ref<T>::operator->() const {
    T* c = get();
    if (!c) fail_missing_reference("component");
    return c;
}

}  // namespace cs
