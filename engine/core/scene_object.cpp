#include "engine/core/scene_object.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace cs {

SceneObject::SceneObject(World* world, uint32_t index, uint32_t generation, uint64_t serial)
    : world_(world), index_(index), generation_(generation), serial_(serial) {}

SceneObject::~SceneObject() = default;

ObjectRef SceneObject::ref() const { return ObjectRef(world_, index_, generation_); }

void SceneObject::set_name(std::string name) {
    name_ = std::move(name);
    world_->note_structure_changed();
}

// The old number is saved first because the world is told after the switch, when the object holds
// only the new one.
void SceneObject::set_tag(const std::string& tag) {
    if (tag == tag_) return;
    uint32_t old = tag_id_;
    tag_ = tag;
    tag_id_ = world_->tag_id(tag);
    world_->on_tag_changed(*this, old);
}

bool SceneObject::shown() const {
    const uint64_t now = world_->shown_version();
    if (shown_version_ == now) return shown_;
    // Up to the first object that knows, then down again: each object is worked out once.
    thread_local std::vector<const SceneObject*> chain;  // kept: no allocation per call
    chain.clear();
    const SceneObject* o = this;
    for (; o && o->shown_version_ != now; o = o->parent_) chain.push_back(o);
    // A null o means the walk passed the root without meeting a current answer, so the way down
    // starts from true. With an active root, an inactive middle and an active leaf, the results
    // are true, false, false.
    bool shown = o ? o->shown_ : true;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        shown = shown && (*it)->active_;
        (*it)->shown_ = shown;
        (*it)->shown_version_ = now;
    }
    return shown_;
}

void SceneObject::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    // Kept shown() answers must be out of date before the world reacts, or a shown() call made
    // during that reaction could return the old state.
    world_->note_shown_changed();
    world_->on_active_changed(*this);
}

// ---- transform ----

void SceneObject::know_pose() const {
    if (pose_known_) return;
    thread_local std::vector<const SceneObject*> chain;  // kept: no allocation per call
    chain.clear();
    for (const SceneObject* o = this; o && !o->pose_known_; o = o->parent_) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject& o = **it;
        const Quat r = o.local_rotation_;
        const Vec3 s = o.local_scale_;
        const Affine local{r.rotate(Vec3::right()) * s.x, r.rotate(Vec3::up()) * s.y, r.rotate(Vec3::forward()) * s.z,
                           o.local_position_};
        // The way back: undo the position, the rotation, then the scale (an axis scaled to
        // nothing maps to 0).
        auto inv = [](float v) { return std::abs(v) < 1e-12f ? 0.0f : 1.0f / v; };
        const Quat back = r.inverse();
        const Vec3 ix = back.rotate(Vec3::right()), iy = back.rotate(Vec3::up()), iz = back.rotate(Vec3::forward());
        const Vec3 is{inv(s.x), inv(s.y), inv(s.z)};
        Affine local_back{{ix.x * is.x, ix.y * is.y, ix.z * is.z},
                          {iy.x * is.x, iy.y * is.y, iy.z * is.z},
                          {iz.x * is.x, iz.y * is.y, iz.z * is.z},
                          {}};
        local_back.t = Vec3{} - (local_back.apply(o.local_position_));
        if (const SceneObject* p = o.parent_) {
            o.to_world_ = p->to_world_.then(local);
            o.from_world_ = local_back.then(p->from_world_);
            o.world_position_ = p->transform_point(o.local_position_);
            o.world_rotation_ = (p->world_rotation_ * r).normalized();
            o.world_scale_ = scale(p->world_scale_, s);
        } else {
            o.to_world_ = local;
            o.from_world_ = local_back;
            o.world_position_ = o.local_position_;
            o.world_rotation_ = r;
            o.world_scale_ = s;
        }
        o.pose_known_ = true;
        o.move_unread_ = false;
        o.below_told_ = false;  // its parents' are cleared by the same loop or were before
    }
}

void SceneObject::add_child(SceneObject* child) {
    children_.push_back(child);
    // The new child was not told of moves above it.
    for (SceneObject* o = this; o; o = o->parent_) o->below_told_ = false;
}

Vec3 SceneObject::position() const {
    if (!parent_) return local_position_;
    know_pose();
    return world_position_;
}

Quat SceneObject::rotation() const {
    if (!parent_) return local_rotation_;
    know_pose();
    return world_rotation_;
}

Vec3 SceneObject::lossy_scale() const {
    if (!parent_) return local_scale_;
    know_pose();
    return world_scale_;
}

void SceneObject::note_moved(bool self, float travel) {
    pose_known_ = false;
    if (self) {
        world_->note_moved(tag_id_, travel);
        // A move below a parent of a known length counts no jump: a move above it that comes
        // before its place is read must still count one, so it is not taken as told already.
        const bool counted = parent_ && travel < std::numeric_limits<float>::infinity();
        move_unread_ = !counted;
        if (counted)
            for (SceneObject* p = parent_; p; p = p->parent_) p->below_told_ = false;
    }
    // Everything below, without recursion. Below an object already told and not read since,
    // everything is too; when nothing below was read since the last time, nothing is looked at.
    if (below_told_ || children_.empty()) return;  // the flag first: it shares the hot cache line
    thread_local std::vector<SceneObject*> stack;  // kept: no allocation per call
    stack.assign(children_.begin(), children_.end());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->pose_known_ && o->move_unread_) continue;
        o->pose_known_ = false;
        o->move_unread_ = true;
        o->below_told_ = true;  // its children are on the stack
        world_->note_moved(o->tag_id_, std::numeric_limits<float>::infinity());
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
    below_told_ = true;
}

namespace {
// Exactly the same value, bit for bit: setting it again changes nothing, so nothing below is told.
template <class T>
bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// How far a move takes the object itself. A root's local position is its place; below a parent,
// the places the old and the new local position give under the parent as it stands (the places
// a read of the position gives). Had the parent moved since the old place was last read, that
// move was counted as one of no known length.
float SceneObject::own_travel(Vec3 new_local) const {
    if (!parent_) return distance(local_position_, new_local);
    return distance(parent_->transform_point(local_position_), parent_->transform_point(new_local));
}

void SceneObject::set_local_position(Vec3 p) {
    if (same_bits(p, local_position_)) return;
    const float travel = own_travel(p);
    local_position_ = p;
    note_moved(true, travel);
}

void SceneObject::set_local_rotation(Quat q) {
    Quat r = q.normalized();
    if (same_bits(r, local_rotation_)) return;
    local_rotation_ = r;
    note_moved(false);
}

void SceneObject::set_local_scale(Vec3 s) {
    if (same_bits(s, local_scale_)) return;
    local_scale_ = s;
    world_->note_rescaled();
    note_moved(false);
}

void SceneObject::set_position(Vec3 p) {
    Vec3 local = parent_ ? parent_->inverse_transform_point(p) : p;
    if (same_bits(local, local_position_)) return;
    const float travel = own_travel(local);
    local_position_ = local;
    note_moved(true, travel);
}

void SceneObject::set_rotation(Quat q) {
    Quat local = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    if (same_bits(local, local_rotation_)) return;
    local_rotation_ = local;
    note_moved(false);
}

void SceneObject::set_pose(Vec3 p, Quat q) {
    Vec3 position = p;
    Quat rotation = q.normalized();
    if (parent_) {
        position = parent_->inverse_transform_point(p);
        rotation = (parent_->rotation().inverse() * q).normalized();
    }
    if (same_bits(position, local_position_) && same_bits(rotation, local_rotation_)) return;
    const float travel = own_travel(position);
    local_position_ = position;
    local_rotation_ = rotation;
    note_moved(true, travel);
}

void SceneObject::look_at(Vec3 point, Vec3 up) {
    Vec3 d = point - position();
    // A point within about 1e-6 units gives no usable direction, so the rotation is kept.
    if (d.length_squared() < 1e-12f) return;
    set_rotation(Quat::look_rotation(d, up));
}

void SceneObject::rotate(Vec3 euler_degrees) {
    // Multiplying on the right applies the turn in the object's own frame; on the left it would
    // turn about the parent's axes.
    set_local_rotation(local_rotation_ * Quat::euler(euler_degrees));
}

Vec3 SceneObject::transform_point(Vec3 local) const {
    // A root works it out directly; below one, the kept pose.
    if (!parent_) return local_rotation_.rotate(scale(local, local_scale_)) + local_position_;
    know_pose();
    return to_world_.apply(local);
}

Vec3 SceneObject::inverse_transform_point(Vec3 world) const {
    if (!parent_) {
        Vec3 r = local_rotation_.inverse().rotate(world - local_position_);
        // An axis scaled to nothing yields 0 instead of a division by zero, matching the kept
        // inverse in know_pose.
        auto safe = [](float a, float s) { return std::abs(s) < 1e-12f ? 0.0f : a / s; };
        return {safe(r.x, local_scale_.x), safe(r.y, local_scale_.y), safe(r.z, local_scale_.z)};
    }
    know_pose();
    return from_world_.apply(world);
}

// ---- hierarchy ----

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

void SceneObject::set_parent(SceneObject* parent, bool keep_world) {
    if (parent == parent_) return;
    if (parent && (parent == this || is_ancestor_of(*parent))) {
        Log::errorf("cannot make \"{}\" a child of its own descendant \"{}\"", name_, parent->name_);
        return;
    }
    world_->note_rescaled();  // the scale of the subtree may change with the parent
    bool was_shown = shown();
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossy_scale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->add_child(this);
    world_->note_shown_changed();
    world_->on_parent_changed(*this);
    note_moved(true);
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
        Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3::one();
        auto safe = [](float a, float s) { return std::abs(s) < 1e-12f ? a : a / s; };
        local_scale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    }
    if (was_shown != shown()) world_->on_active_changed(*this);
}

SceneObject* SceneObject::child(const std::string& name_or_path) const {
    const SceneObject* at = this;
    size_t start = 0;
    while (at) {
        size_t slash = name_or_path.find('/', start);
        std::string part = name_or_path.substr(start, slash == std::string::npos ? std::string::npos
                                                                                   : slash - start);
        const SceneObject* next = nullptr;
        // A child not awaiting destruction wins over one of the same name that is, so a
        // replacement is found before the object it replaces.
        for (auto* c : at->children_)
            if (c->name_ == part && !c->destroy_pending_) {
                next = c;
                break;
            }
        if (!next)
            for (auto* c : at->children_)
                if (c->name_ == part) {
                    next = c;
                    break;
                }
        at = next;
        if (slash == std::string::npos) break;
        // For "a/b" the first pass looks up "a" and moves start to 2; the second finds no slash,
        // looks up "b" and ends.
        start = slash + 1;
    }
    return const_cast<SceneObject*>(at);
}

bool SceneObject::is_ancestor_of(const SceneObject& other) const {
    for (const SceneObject* o = &other; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

std::string SceneObject::path() const {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = this; o; o = o->parent_) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The second test keeps the separator after a root with an empty name, giving "/a" for its
        // child "a".
        if (!out.empty() || it != chain.rbegin()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

// ---- components ----

void SceneObject::attach(std::unique_ptr<Component> c, const std::type_info& t) {
    attach_typed(std::move(c), TypeRegistry::global().find(std::type_index(t)));
}

Component* SceneObject::add_component(std::unique_ptr<Component> component, const TypeInfo* type) {
    Component* raw = component.get();
    attach_typed(std::move(component), type);
    return raw;
}

void SceneObject::attach_typed(std::unique_ptr<Component> c, const TypeInfo* type) {
    c->object_ = this;
    c->type_ = type;
    c->class_ = ComponentClass::of(*c);
    // The slot is the component's index in components_, so it must be taken before the push: the
    // first component gets 0.
    c->slot_ = static_cast<uint32_t>(components_.size());
    c->behaviour_ = c->as<Behaviour>();
    Component& ref = *c;
    components_.push_back(std::move(c));
    // The world is told last, when the component is fully linked and owned by the list.
    world_->on_component_added(ref);
}

// ---- Component helpers that need the object ----

World& Component::world() const { return object_->world(); }
ObjectRef Component::object_ref() const { return object_->ref(); }

// A component not yet attached is inactive, whatever its enabled flag.
bool Component::active() const { return enabled_ && object_ && object_->shown(); }

void Component::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Before attachment only the flag is stored, as there is no world to tell.
    if (object_) world().on_active_changed(*object_);
}

}  // namespace cs
