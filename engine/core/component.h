#pragma once
// A component: something attached to a scene object. Engine components (colliders, agents,
// animators, widgets) and the game's behaviours are both components.

#include <string>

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

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Behaviour* behaviour_ = nullptr;  // this, when it is a behaviour (found once, on attaching)
    bool enabled_ = true;
    bool awake_done_ = false;
    bool enable_sent_ = false;  // on_enable delivered and not yet matched by on_disable
};

}  // namespace cs
