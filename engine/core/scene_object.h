#pragma once
// A scene object: name, tag, shown flag, transform under a parent, children, and components.
//
// Objects are created and owned by a World (World::create, World::spawn, the scene loader) and
// destroyed with World::destroy, which takes effect at the end of the frame.

#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"

namespace cs {

class World;
struct TypeInfo;

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    World& world() const { return *world_; }
    ObjectRef ref() const;
    uint64_t serial() const { return serial_; }  // creation order

    const std::string& name() const { return name_; }
    void set_name(std::string name);
    const std::string& tag() const { return tag_; }
    // The tag's number in the world (the same for every object of that tag).
    uint32_t tag_id() const { return tag_id_; }
    void set_tag(const std::string& tag);
    bool compare_tag(const std::string& tag) const { return tag_ == tag; }

    // The object's own shown flag, and whether it and all its parents are shown.
    bool active_self() const { return active_; }
    bool shown() const;
    void set_active(bool active);

    bool is_template() const { return is_template_; }
    bool destroy_pending() const { return destroy_pending_; }

    // ---- transform ----
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_scale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    void set_position(Vec3 world_position);
    void set_rotation(Quat world_rotation);
    // Both at once: the same as set_position, then set_rotation.
    void set_pose(Vec3 world_position, Quat world_rotation);
    void set_euler(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }
    Vec3 euler() const { return rotation().to_euler(); }

    Vec3 forward() const { return rotation().forward(); }
    Vec3 right() const { return rotation().right(); }
    Vec3 up() const { return rotation().up(); }
    // Turns the object so its forward axis points at `point`.
    void look_at(Vec3 point, Vec3 up = Vec3::up());
    void translate(Vec3 world_offset) { set_position(position() + world_offset); }
    void rotate(Vec3 euler_degrees);  // about the object's own axes
    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const { return rotation().rotate(local); }
    Vec3 inverse_transform_direction(Vec3 world) const { return rotation().inverse().rotate(world); }

    // ---- hierarchy ----
    SceneObject* parent() const { return parent_; }
    SceneObject* root();
    // Re-parents the object; keep_world keeps its world pose, otherwise its local values stay.
    void set_parent(SceneObject* parent, bool keep_world = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    // The direct child of that name, shown or not; a path "a/b" walks down. nullptr when absent.
    SceneObject* child(const std::string& name_or_path) const;
    // Whether `other` is this object or below it.
    bool is_ancestor_of(const SceneObject& other) const;
    // Path from the root, names joined by '/'.
    std::string path() const;

    // ---- components ----
    template <class T, class... Args>
    T* add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c), typeid(T));
        return raw;
    }
    // Adds a component made by the type registry (for data-driven creation).
    Component* add_component(std::unique_ptr<Component> component, const TypeInfo* type);

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto p = c->template as<T>()) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto p = c->template as<T>()) out.push_back(p);
        return out;
    }
    // Components of type T on this object and below, this object's first, depth first.
    template <class T>
    std::vector<T*> get_components_in_children(bool include_hidden = true) const {
        std::vector<T*> out;
        collect_in_children<T>(out, include_hidden);
        return out;
    }
    template <class T>
    T* get_component_in_children(bool include_hidden = true) const {
        auto all = get_components_in_children<T>(include_hidden);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    Ref<T> get_ref() const {
        return Ref<T>(ref(), get_component<T>());
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    SceneObject(World* world, uint32_t index, uint32_t generation, uint64_t serial);
    void attach(std::unique_ptr<Component> c, const std::type_info& t);
    void attach_typed(std::unique_ptr<Component> c, const TypeInfo* type);
    // This object's pose changed (its position too when `self`), and so did the world pose of
    // everything below it: what they keep of it is dropped, and the tags' grids are told.
    // `travel`: how far this object itself went, where known (infinity where not).
    void note_moved(bool self, float travel = std::numeric_limits<float>::infinity());
    // Works out the world pose of this object and of the parents above it whose pose is not
    // known, top down.
    void know_pose() const;
    float own_travel(Vec3 new_local) const;
    // Puts `child` last among the children.
    void add_child(SceneObject* child);

    template <class T>
    void collect_in_children(std::vector<T*>& out, bool include_hidden) const {
        // Depth first, without recursion: a hierarchy may be far deeper than the call stack.
        std::vector<const SceneObject*> stack{this};
        while (!stack.empty()) {
            const SceneObject* o = stack.back();
            stack.pop_back();
            if (!include_hidden && !o->shown()) continue;
            for (auto& c : o->components_)
                if (auto p = c->template as<T>()) out.push_back(p);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
        }
    }

    // What nearly every per-frame look at an object reads (its place, whether it is shown, the
    // flags of its kept pose) comes first and fills one cache line: at thousands of units each
    // pass over them costs about a memory read an object.
    World* world_;
    SceneObject* parent_ = nullptr;
    Vec3 local_position_;
    Quat local_rotation_;
    uint32_t tag_id_ = 0;  // the world's number for "Untagged"
    // shown(), as of the world's shown_version().
    mutable uint64_t shown_version_ = 0;
    mutable bool shown_ = false;
    mutable bool pose_known_ = false;
    // The tag's grid was told this object moved and its position has not been read since; so is
    // everything below it, and a move above it need not tell them again.
    mutable bool move_unread_ = false;
    // Everything below was told of a move and none of it was read since: a move tells nothing
    // below. Cleared when a pose below is worked out or a child comes.
    mutable bool below_told_ = false;
    bool active_ = true;
    bool is_template_ = false;
    bool destroy_pending_ = false;
    bool inert_ = false;  // being built: no hooks until World::activate_new

    Vec3 local_scale_ = Vec3::one();
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;

    // The world pose, kept. An object works it out from its parent's the first time it is asked
    // for after it or an object above it changed, so reading every pose of a frame costs one step
    // per object however deep the hierarchy. Whenever a pose is not known, none below it is.
    struct Affine {
        Vec3 x, y, z, t;  // where the axes and the origin go
        Vec3 apply(Vec3 v) const { return x * v.x + y * v.y + z * v.z + t; }
        Affine then(const Affine& inner) const {  // this after `inner`
            return {x * inner.x.x + y * inner.x.y + z * inner.x.z, x * inner.y.x + y * inner.y.y + z * inner.y.z,
                    x * inner.z.x + y * inner.z.y + z * inner.z.z, apply(inner.t)};
        }
    };
    mutable Vec3 world_position_;
    mutable Quat world_rotation_;
    mutable Vec3 world_scale_ = Vec3::one();
    mutable Affine to_world_, from_world_;

    uint32_t index_;
    uint32_t generation_;
    uint64_t serial_;
    std::string name_;
    std::string tag_ = "Untagged";
    size_t order_index_ = 0;  // where the world's creation-order list holds it
    bool awake_done_ = false;
    bool keep_across_loads_ = false;
};

}  // namespace cs
