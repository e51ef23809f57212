#pragma once
// A component: something attached to a scene object. Engine components (colliders, agents,
// animators, widgets) and the game's behaviours are both components.

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/component_class.h"
#include "engine/core/object_ref.h"

namespace cs {

class Behaviour;
class SceneObject;
class World;
struct TypeInfo;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    World& world() const;
    ObjectRef object_ref() const;
    const TypeInfo* type() const { return type_; }
    Behaviour* as_behaviour() const { return behaviour_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and on a shown object.
    bool active() const;

    // Called once when the object is first shown after creation (at once for a shown object).
    virtual void awake() {}
    // Called when the component becomes active (enabled on a shown object) and when it stops.
    virtual void on_enable() {}
    virtual void on_disable() {}
    // Called when the object is removed at the end of the frame in which it was destroyed.
    virtual void on_destroy() {}
    // Checks settings read from data; a non-empty message stops the load (one line).
    virtual std::string validate() const { return {}; }

    // This component as a T, or nullptr: the class's table answers, a cast runs only the first
    // time a class is asked about a kind (and for kinds that are not components themselves).
    template <class T>
    T* as() const {
        using U = std::remove_cv_t<T>;
        Component* self = const_cast<Component*>(this);
        if constexpr (std::is_same_v<U, Component>) {
            return self;
        } else {
            if (!class_) return dynamic_cast<T*>(self);
            const int kind = ComponentClass::kind<U>();
            signed char a = class_->answer(kind);
            if (a < 0) {
                a = dynamic_cast<U*>(self) ? 1 : 0;
                class_->set_answer(kind, a != 0);
            }
            if (!a) return nullptr;
            if constexpr (std::is_base_of_v<Component, U>)
                return static_cast<U*>(self);
            else
                return dynamic_cast<U*>(self);
        }
    }

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Behaviour* behaviour_ = nullptr;  // this, when it is a behaviour (found once, on attaching)
    const ComponentClass* class_ = nullptr;  // set on attaching
    uint32_t slot_ = 0;                      // its place among its object's components
    bool enabled_ = true;
    bool awake_done_ = false;
    bool enable_sent_ = false;  // on_enable delivered and not yet matched by on_disable
};

}  // namespace cs
