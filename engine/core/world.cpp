/*
 * Runs a world of scene objects: it creates, copies, finds and removes them, and drives their
 * behaviours, routines, delayed calls and services frame by frame. Handles resolve through
 * numbered slots whose generation changes on removal, so hooks may remove objects while others
 * still refer to them. Look-ups and pass lists are cached and compared with version counters,
 * which every change to the hierarchy, tags or components must bump. step() fixes the order of a
 * frame; destroy() and load_scene() only queue work that step() carries out at its end, once the
 * hooks have run.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace cs {

// Waits and delayed calls given in float seconds are due this much early, so that 0.3f seconds
// pass after three frames of 0.1f.
constexpr double kTimeEpsilon = 1e-5;

// ---- handles ----

SceneObject* ObjectRef::get() const {
    return world_ ? world_->resolve(index_, generation_) : nullptr;
}

SceneObject* ObjectRef::operator->() const {
    SceneObject* o = get();
    if (!o) fail_missing_reference("scene object");
    return o;
}

void fail_missing_reference(const char* what) {
    std::fprintf(stderr, "fatal: used a %s that does not exist (test exists() first)\n", what);
    std::abort();
}

// ---- routines ----

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    // Notes when the wait began and when it ends; run_routines() compares both with the clock. A
    // wait of 0.5 game seconds begun at time 2.0 has wake_at 2.5, and a wait in real seconds
    // counts from the real clock instead, so a time scale of 0 does not hold it up.
    auto& p = h.promise();
    assert(p.world && "a routine waits only after being started with start_routine");
    const Time& t = p.world->time();
    p.wait = kind;
    p.set_frame = t.frame;
    p.wake_at = kind == WaitKind::real_seconds ? t.real + seconds : t.time + seconds;
}

// ---- world ----

namespace {
// What World::clear_with_its_world registered.
std::vector<std::function<void(const World&)>>& teardown_clears() {
    // One list for the whole process, shared by all worlds. Entries are not taken out when they
    // have run, so each one runs again for every later world that ends.
    static std::vector<std::function<void(const World&)>> clears;
    return clears;
}
}  // namespace

namespace {
// Counted up before use, so the first world's identity is 1 and none has 0.
std::atomic<uint64_t> worlds_made{0};
}  // namespace

World::World(uint64_t seed) : identity_(++worlds_made), random_(seed) {
    slots_.push_back({});  // index 0 is never used, so a zeroed handle never resolves
    tag_id("Untagged");    // number 0, every new object's tag
}

World::~World() {
    // Remove every object (their components may still talk to services), then the services.
    for (auto& r : routines_) r.handle.destroy();
    routines_.clear();
    // Only roots are gathered, as remove_object() takes the children along. They are listed before
    // any is removed because a hook may create objects and so make slots_ grow during the walk.
    std::vector<SceneObject*> all;
    for (auto& s : slots_)
        if (s.object && !s.object->parent()) all.push_back(s.object.get());
    for (SceneObject* o : all) remove_object(*o);
    slots_.clear();
    // The look-up tables are emptied before the services they lead to; those then go from the back
    // of the list, the last added first.
    services_by_type_.clear();
    known_services_.clear();
    while (!services_.empty()) services_.pop_back();
    // Runs last, when no object or service of this world is left to set such a handle again.
    for (const auto& clear : teardown_clears()) clear(*this);
}

size_t World::next_service_number() {
    static std::atomic<size_t> next{0};
    return next++;
}

void World::add_teardown_clear(std::function<void(const World&)> clear) { teardown_clears().push_back(std::move(clear)); }

// The handle is captured by reference and the entry stays for good, so the handle must live as
// long as worlds are made, as a static does. One that already points into another world is left
// alone.
void World::clear_with_its_world(ObjectRef& handle) {
    add_teardown_clear([&handle](const World& w) {
        if (handle.world() == &w) handle.reset();
    });
}

// Slot numbers are reused, generations tell the users apart: a handle (5, 2) stops resolving once
// the object in slot 5 is removed, because the slot is then at generation 3, even if a new object
// already sits there.
SceneObject* World::resolve(uint32_t index, uint32_t generation) const {
    if (index == 0 || index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    if (s.generation != generation || !s.object) return nullptr;
    return s.object.get();
}

// Makes the bare object and enters it in the slot table, the creation order and the list of tag 0.
// A reused slot keeps the generation remove_one() raised, so old handles to it stay dead.
SceneObject* World::new_object(const std::string& name) {
    ++components_version_;
    ++population_version_;
    uint32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.object.reset(new SceneObject(this, index, s.generation, next_serial_++));
    SceneObject* o = s.object.get();
    o->name_ = name;
    o->order_index_ = order_.size();
    order_.push_back(o);
    // Appending keeps the list sorted by serial, as the new object has the highest one so far; the
    // binary searches on tag lists need that order.
    tags_[0]->members.push_back(o);
    touch_tag(0);
    return o;
}

SceneObject* World::create(const std::string& name, SceneObject* parent) {
    SceneObject* o = new_object(name);
    if (parent) {
        o->is_template_ = parent->is_template_;
        o->parent_ = parent;
        parent->add_child(o);
    }
    // There are no components to wake yet. The flag makes on_component_added() wake each one as it
    // is attached; a hidden object leaves it unset until refresh_activation() first finds it
    // shown.
    if (!o->is_template_ && o->shown()) o->awake_done_ = true;
    ++population_version_;
    touch_tag(o->tag_id_);
    return o;
}

// Makes an object whose components get no hooks while it is being built. activate_new() lifts this
// for the whole subtree at once.
SceneObject* World::create_inert(const std::string& name, SceneObject* parent) {
    SceneObject* o = new_object(name);
    o->inert_ = true;
    if (parent) {
        o->is_template_ = parent->is_template_;
        o->parent_ = parent;
        parent->add_child(o);
    }
    ++population_version_;
    touch_tag(o->tag_id_);
    return o;
}

// A template is left out of look-ups, passes and activation by its flag; children created below it
// take the flag over from their parent.
SceneObject* World::create_template(const std::string& name) {
    SceneObject* o = new_object(name);
    o->is_template_ = true;
    o->inert_ = true;
    ++population_version_;
    touch_tag(o->tag_id_);
    return o;
}

// The mark goes on the root because unload_scene() looks at roots only, and a kept root keeps
// everything below it.
void World::keep_across_loads(SceneObject& object) { object.root()->keep_across_loads_ = true; }

// Gives the tag's number, making one on first use. Numbers index tags_, from which nothing is
// taken out before the world ends, so callers may hold on to them.
uint32_t World::tag_id(const std::string& tag) {
    auto it = tag_ids_.find(tag);
    if (it != tag_ids_.end()) return it->second;
    auto id = static_cast<uint32_t>(tags_.size());
    tags_.push_back(std::make_unique<TagIndex>());
    tags_.back()->name = tag;
    tag_ids_.emplace(tag, id);
    return id;
}

// Unlike tag_id(), this does not register an unknown tag; it returns false and leaves `id`
// untouched.
bool World::named_tag(const std::string& tag, uint32_t& id) const {
    auto it = tag_ids_.find(tag);
    if (it == tag_ids_.end()) return false;
    id = it->second;
    return true;
}

void World::on_parent_changed(SceneObject& object) {
    // A path look-up may change.
    ++components_version_;
    touch_tag(object.tag_id_);
}

// The object must already carry its new tag: its old list is known only from `old_tag`. Both lists
// are sorted by serial, so the place to leave and the place to enter are found by binary search.
void World::on_tag_changed(SceneObject& object, uint32_t old_tag) {
    auto by_serial = [](SceneObject* a, SceneObject* b) { return a->serial_ < b->serial_; };
    auto& list = tags_[old_tag]->members;
    auto was = std::lower_bound(list.begin(), list.end(), &object, by_serial);
    if (was != list.end() && *was == &object) list.erase(was);
    touch_tag(old_tag);
    touch_tag(object.tag_id_);
    auto& to = tags_[object.tag_id_]->members;
    // Keep creation order within the tag list.
    to.insert(std::upper_bound(to.begin(), to.end(), &object, by_serial), &object);
}

void World::on_component_added(Component& c) {
    ++components_version_;
    ++population_version_;
    // An object no pass list has looked at yet is new to them all.
    if (c.object().order_index_ < pass_seen_) ++reshapes_;
    kinds_add(c);
    SceneObject& o = c.object();
    // An object that has not woken yet wakes its components together later, in
    // refresh_activation(). Here only a late addition to an awake object is woken on the spot.
    if (o.inert_ || o.is_template_ || !o.awake_done_) return;
    c.awake_done_ = true;
    c.awake();
    // Sends on_enable() and queues the start, if the component is enabled and the object shown.
    refresh_activation(o);
}

// Lists parents before children, in child order: a root with children A (holding A1) and B gives
// root, A, A1, B. Handles are returned because hooks run on the list may remove objects further
// down it.
std::vector<ObjectRef> World::subtree(SceneObject& root) {
    std::vector<ObjectRef> out;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        out.push_back(o->ref());
        // Pushed in reverse, so that the first child is popped first.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void World::refresh_activation(const std::vector<ObjectRef>& objects) {
    for (const ObjectRef& r : objects)
        if (SceneObject* o = r.get()) refresh_activation(*o);
}

void World::on_active_changed(SceneObject& object) {
    ++components_version_;
    // Collected first: hooks may change the hierarchy.
    std::vector<ObjectRef> objects = subtree(object);
    // All tags of the subtree are touched before the first hook runs, so a tag look-up made from a
    // hook does not get the list from before the change.
    for (const ObjectRef& r : objects)
        if (SceneObject* o = r.get()) touch_tag(o->tag_id_);
    refresh_activation(objects);
}

// Brings the hooks a component has received into line with its present state. The flags record
// what was sent, so calling this again without a change sends nothing.
void World::refresh_activation(SceneObject& o) {
    if (o.inert_ || o.is_template_) return;
    bool shown = o.shown();
    if (shown && !o.awake_done_) {
        o.awake_done_ = true;
        // Every component is woken before any gets on_enable(), disabled ones too, so an
        // on_enable() may count on its neighbours being awake. The loop goes by index because
        // awake() may add components and move the array.
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            if (!c->awake_done_) {
                c->awake_done_ = true;
                c->awake();
            }
        }
    }
    // A hook may remove the object itself, so the handle is asked again before each further
    // component is touched.
    ObjectRef self = o.ref();
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (!self.exists()) return;
        Component* c = o.components_[i].get();
        bool should = shown && c->enabled_ && !o.destroy_pending_;
        if (should && !c->awake_done_) {
            c->awake_done_ = true;
            c->awake();
        }
        if (should && !c->enable_sent_) {
            // Set before the hook, so that a nested refresh caused by on_enable() does not send it
            // a second time.
            c->enable_sent_ = true;
            c->on_enable();
            // A behaviour starts once in its life: disabling and enabling it again queues nothing
            // once it has started.
            if (auto* b = c->behaviour_; b && !b->started_ && !b->start_queued_) {
                b->start_queued_ = true;
                start_queue_.push_back(b);
            }
        } else if (!should && c->enable_sent_) {
            c->enable_sent_ = false;
            c->on_disable();
        }
    }
}

// Lifts the inert flag from the whole subtree before the first awake(), so no hook meets a part of
// the new copy that is still inert.
void World::activate_new(SceneObject& root) {
    ++components_version_;
    std::vector<ObjectRef> objects = subtree(root);
    for (const ObjectRef& r : objects)
        if (SceneObject* o = r.get()) {
            o->inert_ = false;
            touch_tag(o->tag_id_);
        }
    refresh_activation(objects);
}

// ---- spawning ----

SceneObject* World::clone_tree(const SceneObject& top, SceneObject* top_parent, RemapTable& map) {
    // Depth first in child order (the copies' creation order), without recursion: a hierarchy
    // may be far deeper than the call stack.
    struct Step {
        const SceneObject* src;
        SceneObject* parent;
    };
    // Each step carries the already copied parent, so a copy is linked as soon as it is made.
    std::vector<Step> stack{{&top, top_parent}};
    SceneObject* copy_of_top = nullptr;
    while (!stack.empty()) {
        auto [src_ptr, parent] = stack.back();
        stack.pop_back();
        const SceneObject& src = *src_ptr;
        // Inert, so that attaching components below wakes nothing while the copy is half built.
        SceneObject* o = create_inert(src.name_, parent);
        if (!copy_of_top) copy_of_top = o;
        o->is_template_ = false;
        ++population_version_;
        o->set_tag(src.tag_);
        o->active_ = src.active_;
        o->shown_version_ = 0;  // what it kept of shown() predates its own flag
        o->local_position_ = src.local_position_;
        o->local_rotation_ = src.local_rotation_;
        o->local_scale_ = src.local_scale_;
        // Lets copy_inert() turn references to this original into references to its copy.
        map[&src] = o;
        for (const auto& c : src.components_) {
            const TypeInfo* type = c->type_;
            // Without a registered type there is no way to make the component or know its fields.
            // It is left out with an error, and the rest of the object is still copied.
            if (!type || !type->make) {
                Log::errorf("cannot copy a component of \"{}\": its type is not registered", src.path());
                continue;
            }
            std::unique_ptr<Component> copy = type->make();
            // State fields are not carried over: a copy of a damaged unit begins with the values
            // its constructor gives them.
            for (const auto& f : type->fields)
                if (f.role != FieldRole::state) f.copy(*copy, *c);
            copy->enabled_ = c->enabled_;
            o->attach_typed(std::move(copy), type);
        }
        // Children about to be destroyed are left behind, except in a template. The reverse order
        // makes the first child the next one copied.
        for (auto it = src.children_.rbegin(); it != src.children_.rend(); ++it)
            if (!(*it)->destroy_pending_ || src.is_template_) stack.push_back({*it, o});
    }
    return copy_of_top;
}

// Copies in two passes, because a field may refer to an object copied later: if A refers to its
// sibling B, the copy of B must be in the map before A's copy can be pointed at it.
SceneObject* World::copy_inert(const SceneObject& original, SceneObject* parent) {
    RemapTable map;
    SceneObject* root = clone_tree(original, nullptr, map);
    // References that pointed inside the original now point into the copy.
    for (auto& [from, to] : map)
        for (size_t i = 0; i < to->components_.size(); ++i) {
            Component* c = to->components_[i].get();
            if (!c->type_) continue;
            for (const auto& f : c->type_->fields) f.remap(*c, map);
        }
    // The parent is joined only after remapping, and the copy keeps its local pose as it is.
    if (parent) {
        root->parent_ = parent;
        parent->add_child(root);
        note_shown_changed();
        root->note_moved(true);  // its pose is now the parent's and its own
        on_parent_changed(*root);
        // A copy placed inside a template is part of that template, never of the scene.
        if (parent->is_template_) mark_template(*root);
    }
    return root;
}

// Removes at once instead of queueing. A copy that was not activated has had neither awake() nor
// on_enable(), so remove_one() calls no on_destroy() or on_disable() on it.
void World::discard_inert(SceneObject& root) { remove_object(root); }

void World::mark_template(SceneObject& root) {
    ++components_version_;
    ++population_version_;
    // Pass lists only append new objects unless this counter changes; bumping it makes them
    // rebuild and leave out what has just become a template.
    ++reshapes_;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        touch_tag(o->tag_id_);
        o->is_template_ = true;
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
}

// The order matters: the copy is placed and given its parent while still inert, so awake() and
// on_enable() already see the final position and parent.
SceneObject* World::spawn(const SceneObject& original, Vec3 position, Quat rotation,
                          SceneObject* parent) {
    SceneObject* root = copy_inert(original, nullptr);
    root->local_position_ = position;
    root->local_rotation_ = rotation.normalized();
    root->note_moved(true);
    if (parent) root->set_parent(parent, true);
    activate_new(*root);
    return root;
}

SceneObject* World::spawn(const ObjectRef& original, Vec3 position, Quat rotation,
                          SceneObject* parent) {
    SceneObject* o = original.get();
    if (!o) {
        Log::error("spawn of a template that does not exist");
        return nullptr;
    }
    return spawn(*o, position, rotation, parent);
}

// ---- destruction ----

void World::destroy(SceneObject* object, float delay) {
    // A second request for an object already queued does nothing, so it is queued at most once.
    if (!object || object->destroy_pending_) return;
    // A delayed request does not mark the object, so a destroy() without delay may still overtake
    // it; the handle then no longer resolves when the delay is over. The delay runs in game time.
    if (delay > 0) {
        delayed_destroys_.push_back({object->ref(), time_.time + delay});
        return;
    }
    // The object stays usable until flush_destroyed(); from here on refresh_activation() treats
    // its components as not to be enabled.
    object->destroy_pending_ = true;
    ++components_version_;  // a path look-up passes over children about to go
    destroy_queue_.push_back(object);
}

void World::destroy(const ObjectRef& object, float delay) { destroy(object.get(), delay); }

void World::remove_object(SceneObject& root) {
    // Children first (the last one first), then the object: without recursion, as a hierarchy
    // may be far deeper than the call stack. What a removed object's hooks add below an object
    // still to go goes with it.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        // remove_one() takes the child out of this list, so coming back here finds the next one to
        // go. A root with children A and B is removed in the order B, A, root.
        if (!o->children_.empty()) {
            stack.push_back(o->children_.back());
            continue;
        }
        stack.pop_back();
        remove_one(*o);
    }
}

// Takes one childless object out of every list that knows it. Services and hooks come first, while
// the object is still whole and its handle resolves; the slot is given up last.
void World::remove_one(SceneObject& o) {
    ++components_version_;
    ++population_version_;
    ++removals_;
    ++reshapes_;
    for (auto& s : services_) s->object_removed(o);
    // All components are disabled before the first on_destroy(), and only those that got
    // on_enable() or awake() get the counterpart.
    for (auto& c : o.components_) {
        if (c->enable_sent_) {
            c->enable_sent_ = false;
            c->on_disable();
        }
    }
    for (auto& c : o.components_)
        if (c->awake_done_) c->on_destroy();
    // Must come before the components are freed: it asks each one for its kind, and the search
    // compares serials and slots.
    kinds_remove(o);
    // Routines and delayed calls of this object end with it.
    ObjectRef self = o.ref();
    // Entries are emptied, not erased, because run_routines() may be walking the list by index.
    // Delayed calls below are only marked for the same reason.
    for (auto& r : routines_)
        if (r.owner == self && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    for (auto& inv : invokes_)
        if (inv.owner == self) inv.cancelled = true;
    // The start queue holds plain pointers, which would dangle once the components are freed.
    start_queue_.erase(std::remove_if(start_queue_.begin(), start_queue_.end(),
                                      [&](Behaviour* b) { return &b->object() == &o; }),
                       start_queue_.end());
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
        o.parent_ = nullptr;
    }
    auto& tagged = tags_[o.tag_id_]->members;
    auto at = std::lower_bound(tagged.begin(), tagged.end(), &o,
                               [](SceneObject* a, SceneObject* b) { return a->serial_ < b->serial_; });
    if (at != tagged.end() && *at == &o) tagged.erase(at);
    touch_tag(o.tag_id_);
    // Leaves a gap instead of closing up, so the positions stored in the other objects stay right
    // until flush_destroyed() renumbers them.
    if (o.order_index_ < order_.size() && order_[o.order_index_] == &o) {
        order_[o.order_index_] = nullptr;
        order_has_gaps_ = true;
    }
    uint32_t index = o.index_;
    Slot& s = slots_[index];
    // Raised before the object is freed, so its handles stop resolving even while its destructor
    // runs.
    ++s.generation;
    s.object.reset();  // `o` is gone from here on
    free_slots_.push_back(index);
}

void World::flush_destroyed() {
    // Repeats until the queue stays empty, since an on_destroy() may queue further objects; they
    // still go in this flush.
    while (!destroy_queue_.empty()) {
        std::vector<ObjectRef> batch;
        // Turned into handles because removing a parent also removes children that were queued on
        // their own; their handles then resolve to nothing and are passed over.
        for (SceneObject* o : destroy_queue_) batch.push_back(o->ref());
        destroy_queue_.clear();
        for (auto& r : batch)
            if (SceneObject* o = r.get()) remove_object(*o);
    }
    // Renumbered only after some object went: most frames destroy nothing.
    if (order_has_gaps_) {
        // For example [a, gap, c] becomes [a, c] and c's index drops from 2 to 1. The sizes the
        // pass lists remember no longer fit, but remove_one() has bumped reshapes_, which makes
        // them rebuild.
        order_.erase(std::remove(order_.begin(), order_.end(), nullptr), order_.end());
        for (size_t i = 0; i < order_.size(); ++i) order_[i]->order_index_ = i;
        order_has_gaps_ = false;
    }
    drop_finished_routines();
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

// ---- look-ups ----

namespace {
// Accepts null, since order_ may hold gaps and a child look-up may find nothing.
bool findable(const SceneObject* o) {
    return o && !o->is_template() && o->shown();
}
}  // namespace

// Remembers the answer for each name, a miss included, until components_version_ changes. Whatever
// can alter a look-up by name or path must therefore bump that counter, or callers keep getting
// the old answer.
ObjectRef World::find(const std::string& name_or_path) const {
    FoundName& cached = found_names_[name_or_path];
    if (cached.version == components_version_) return cached.object;
    cached.version = components_version_;
    cached.object = find_now(name_or_path);
    return cached.object;
}

ObjectRef World::find_now(const std::string& name_or_path) const {
    size_t slash = name_or_path.find('/');
    if (slash == std::string::npos) {
        // The earliest created object wins among those with the same name.
        for (SceneObject* o : order_)
            if (findable(o) && o->name() == name_or_path) return o->ref();
        return {};
    }
    // "A/B/C" splits into "A", which must be a root, and "B/C", which is looked up below it.
    std::string first = name_or_path.substr(0, slash);
    std::string rest = name_or_path.substr(slash + 1);
    for (SceneObject* o : order_) {
        if (!findable(o) || o->parent() || o->name() != first) continue;
        // If this root has no such shown child, the search goes on with the next root of the same
        // name.
        SceneObject* c = o->child(rest);
        if (findable(c)) return c->ref();
    }
    // A name may itself hold a slash ("Show/hide units"): then it is a plain name.
    for (SceneObject* o : order_)
        if (findable(o) && o->name() == name_or_path) return o->ref();
    return {};
}

ObjectRef World::find_with_tag(const std::string& tag) const {
    auto it = tag_ids_.find(tag);
    if (it == tag_ids_.end()) return {};
    // The list is in creation order, so its front is the earliest created object shown with the
    // tag.
    const auto& shown = fresh_tag(it->second).shown;
    return shown.empty() ? ObjectRef() : shown.front()->ref();
}

std::vector<ObjectRef> World::find_all_with_tag(const std::string& tag) const {
    std::vector<ObjectRef> out;
    auto it = tag_ids_.find(tag);
    if (it == tag_ids_.end()) return out;
    const auto& shown = fresh_tag(it->second).shown;
    out.reserve(shown.size());
    for (SceneObject* o : shown) out.push_back(o->ref());
    return out;
}

// Rebuilds the list of shown members only when the tag was touched since the last look-up.
// Filtering keeps creation order, and an object's index in this list is the order number the grid
// uses.
const World::TagIndex& World::fresh_tag(uint32_t tag) const {
    const TagIndex& t = *tags_[tag];
    if (t.shown_version != t.version) {
        t.shown.clear();
        for (SceneObject* o : t.members)
            if (findable(o)) t.shown.push_back(o);
        t.shown_version = t.version;
    }
    return t;
}

const std::vector<SceneObject*>& World::shown_with_tag(uint32_t tag) const { return fresh_tag(tag).shown; }

// The grid depends on who is shown and on where they stand, so it is compared with both `version`
// and `moved`. Going through fresh_tag() first makes sure the indices given to the grid match the
// current list.
const SpatialGrid& World::fresh_grid(uint32_t tag) const {
    const TagIndex& t = fresh_tag(tag);
    if (t.grid_version != t.version || t.grid_moved != t.moved) {
        // Any move of a member or of one of its parents bumps `moved`, so the grid holds world
        // positions until then.
        t.grid.clear();
        for (size_t i = 0; i < t.shown.size(); ++i) t.grid.add(t.shown[i]->position(), static_cast<uint32_t>(i));
        t.grid.finish();
        t.grid_version = t.version;
        t.grid_moved = t.moved;
    }
    return t.grid;
}

SceneObject* World::first_with_tag_within(uint32_t tag, Vec3 at, float radius) const {
    const SpatialGrid& grid = fresh_grid(tag);
    const auto& shown = tags_[tag]->shown;
    // The grid answers with an index into `shown`; the callback turns such an index back into a
    // position.
    uint32_t i = grid.first_within(at, radius, [&](uint32_t k) { return shown[k]->position(); });
    return i == SpatialGrid::kNone ? nullptr : shown[i];
}

SceneObject* World::nearest_with_tag(uint32_t tag, Vec3 at, float* second) const {
    const SpatialGrid& grid = fresh_grid(tag);
    const auto& shown = tags_[tag]->shown;
    uint32_t i = grid.nearest(at, [&](uint32_t k) { return shown[k]->position(); }, second);
    return i == SpatialGrid::kNone ? nullptr : shown[i];
}

// What lands in `out` are indices into shown_with_tag(tag), good only until the tag's list
// changes. Results are appended, so `out` keeps what it held.
void World::with_tag_within(uint32_t tag, Vec3 at, float radius, std::vector<uint32_t>& out, size_t most) const {
    const SpatialGrid& grid = fresh_grid(tag);
    const auto& shown = tags_[tag]->shown;
    grid.all_within(at, radius, [&](uint32_t k) { return shown[k]->position(); }, out, most);
}

SpatialGrid::NearestListed World::nearest_with_tag_listed(uint32_t tag, Vec3 at, float margin,
                                                          std::vector<SpatialGrid::Near>& listed,
                                                          size_t most) const {
    const SpatialGrid& grid = fresh_grid(tag);
    const auto& shown = tags_[tag]->shown;
    return grid.nearest_listed(at, margin, [&](uint32_t k) { return shown[k]->position(); }, listed, most);
}

// Keeps a bound on how far any member can have gone, as the sum of each frame's largest reported
// travel. Reports of 0.5 and 0.2 in one frame and 0.3 in a later one leave travel_done at 0.5 and
// travel_now at 0.3.
void World::note_moved(uint32_t tag, float travel) {
    TagIndex& t = *tags_[tag];
    ++t.moved;
    // Written as a negation so that NaN counts as a jump too, like an infinite travel: no bound
    // can be given for either.
    if (!(travel < std::numeric_limits<float>::infinity())) {
        ++t.jumps;
        return;
    }
    if (t.travel_frame != time_.frame) {
        t.travel_done += static_cast<double>(t.travel_now);
        t.travel_now = 0;
        t.travel_frame = time_.frame;
    }
    t.travel_now = std::max(t.travel_now, travel);
}

// Each member moves in each period at most as far as the furthest one did, so between a mark
// and now none went further than the sum of the periods' furthest moves, the mark's own period
// counted whole.
World::TagTravel World::travel_mark(uint32_t tag) const {
    const TagIndex& t = *tags_[tag];
    // In the frame of the latest move, travel_now is left out, so that frame counts whole towards
    // later travel. With 0.5 done and 0.3 now, a mark taken in that same frame holds 0.5, and one
    // taken in a later frame holds 0.8.
    const double before = t.travel_frame == time_.frame ? t.travel_done : t.travel_done + static_cast<double>(t.travel_now);
    return {t.version, t.jumps, before};
}

double World::travel_since(uint32_t tag, const TagTravel& mark) const {
    const TagIndex& t = *tags_[tag];
    if (t.version != mark.version || t.jumps != mark.jumps) return std::numeric_limits<double>::infinity();
    return t.travel_done + static_cast<double>(t.travel_now) - mark.travelled;
}

bool World::kind_order(const Component* a, const Component* b) {
    uint64_t sa = a->object().serial(), sb = b->object().serial();
    return sa != sb ? sa < sb : a->slot_ < b->slot_;
}

// The first request for a kind walks every object; from then on kinds_add() and kinds_remove()
// keep the list up to date. `is` is stored on that first request only, so one kind must always
// come with the same test.
World::KindList& World::kind_list(int kind, bool (*is)(const Component*)) const {
    auto k = static_cast<size_t>(kind);
    if (kinds_.size() <= k) kinds_.resize(k + 1);
    if (!kinds_[k]) {
        kinds_[k] = std::make_unique<KindList>();
        KindList& list = *kinds_[k];
        list.is = is;
        for (SceneObject* o : order_)
            if (o)
                for (auto& c : o->components_)
                    if (is(c.get())) list.all.push_back(c.get());
    }
    return *kinds_[k];
}

// Sorts only when something was added out of order, then filters out templates and hidden objects.
// The result holds until components_version_ changes.
const std::vector<Component*>& World::shown_of(KindList& k) const {
    if (k.version != components_version_) {
        if (!k.sorted) {
            std::sort(k.all.begin(), k.all.end(), kind_order);
            k.sorted = true;
        }
        k.shown.clear();
        for (Component* c : k.all)
            if (!c->object().is_template() && c->object().shown()) k.shown.push_back(c);
        k.version = components_version_;
    }
    return k.shown;
}

void World::kinds_add(Component& c) {
    for (auto& k : kinds_) {
        if (!k || !k->is(&c)) continue;
        // A component of a new object belongs at the end. One added to an older object, say serial
        // 3 after serial 9, breaks the order, and sorting is put off until shown_of() needs it.
        if (!k->all.empty() && kind_order(&c, k->all.back())) k->sorted = false;
        k->all.push_back(&c);
    }
}

void World::kinds_remove(SceneObject& o) {
    for (auto& c : o.components_)
        for (auto& k : kinds_) {
            if (!k || !k->is(c.get())) continue;
            auto& all = k->all;
            // Binary search works only while the list is sorted; otherwise every entry has to be
            // looked at.
            auto at = k->sorted ? std::lower_bound(all.begin(), all.end(), c.get(), kind_order)
                                : std::find(all.begin(), all.end(), c.get());
            if (at != all.end() && *at == c.get()) all.erase(at);
        }
}

// Includes hidden objects, but no templates.
std::vector<SceneObject*> World::objects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : order_)
        if (o && !o->is_template()) out.push_back(o);
    return out;
}

size_t World::object_count() const {
    size_t n = 0;
    for (SceneObject* o : order_)
        if (o && !o->is_template()) ++n;
    return n;
}

// ---- routines and delayed calls ----

void World::start_routine(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return;
    // The world owns the coroutine frame from here on and must destroy it exactly once, clearing
    // the entry's handle each time.
    Routine::Handle h = routine.release();
    h.promise().world = this;
    routines_.push_back({owner.object_ref(), &owner, h});
    size_t index = routines_.size() - 1;
    // The routine runs up to its first wait right away, inside the caller; only what follows that
    // wait is left to run_routines().
    resume(h);
    if (h.promise().done) {
        // Find it again: the first segment may have started further routines.
        for (size_t i = index; i < routines_.size(); ++i)
            if (routines_[i].handle == h) {
                routines_[i].handle.destroy();
                routines_[i].handle = {};
                break;
            }
    }
}

void World::resume(Routine::Handle h) {
    // Cleared so that only a new wait, set in await_suspend(), can make the routine due again.
    h.promise().wait = WaitKind::none;
    h.resume();
}

// Matches the behaviour, not its object, so routines of other behaviours on the same object go on.
void World::stop_routines(const Behaviour& owner) {
    // Marked only: the routine calling this may be the one running right now.
    for (auto& r : routines_)
        if (r.behaviour == &owner) r.stopped = true;
}

void World::run_routines() {
    in_routine_pass_ = true;
    size_t count = routines_.size();  // routines started during this pass wait for the next
    for (size_t i = 0; i < count; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h || routines_[i].stopped || !routines_[i].owner.exists()) continue;
        auto& p = h.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::none: due = false; break;
            // A routine does not go on in the frame in which it began to wait, not even after a
            // wait of zero seconds.
            case WaitKind::frame: due = time_.frame > p.set_frame; break;
            case WaitKind::game_seconds:
                // Three frames of 0.1f add up to about 0.3000000045, just short of 0.3f, which is
                // about 0.3000000119. The epsilon lets the wait end in the third frame and not the
                // fourth.
                due = time_.frame > p.set_frame && time_.time + kTimeEpsilon >= p.wake_at;
                break;
            case WaitKind::real_seconds:
                due = time_.frame > p.set_frame && time_.real + kTimeEpsilon >= p.wake_at;
                break;
        }
        if (!due) continue;
        resume(h);
        // The vector may have grown; re-read by index.
        if (routines_[i].handle == h && h.promise().done) {
            // The frame is freed here but the entry stays, empty, so the indices of this pass
            // hold; drop_finished_routines() erases it.
            h.destroy();
            routines_[i].handle = {};
        }
    }
    in_routine_pass_ = false;
    drop_finished_routines();
}

// Carries out what stop_routines() only marked: it frees the frames of stopped routines, then
// erases every entry left without a handle.
void World::drop_finished_routines() {
    for (auto& r : routines_)
        if (r.stopped && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& r) { return !r.handle; }),
                    routines_.end());
}

size_t World::routine_count() const {
    size_t n = 0;
    for (const auto& r : routines_)
        if (r.handle && !r.stopped && !r.handle.promise().done) ++n;
    return n;
}

// The due moment is in game time, so calls stand still while the time scale is 0. The operation's
// name is looked up only when the call is made, and a `repeat` of 0 or less means a single call.
void World::invoke(Behaviour& owner, const std::string& operation, float delay, float repeat) {
    invokes_.push_back({owner.object_ref(), &owner, operation, time_.time + delay, repeat});
}

// With no operation name, all the behaviour's delayed calls are cancelled. They are only marked,
// since this may be called from an operation that run_invokes() is just running.
void World::cancel_invoke(const Behaviour& owner, const std::string& operation) {
    for (auto& e : invokes_)
        if (e.behaviour == &owner && (operation.empty() || e.operation == operation))
            e.cancelled = true;
}

bool World::is_invoking(const Behaviour& owner, const std::string& operation) const {
    for (const auto& e : invokes_)
        if (!e.cancelled && e.behaviour == &owner && (operation.empty() || e.operation == operation))
            return true;
    return false;
}

void World::run_invokes() {
    // Calls added by the operations below wait for the next frame, even with no delay.
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || !invokes_[i].owner.exists()) continue;
        if (time_.time + kTimeEpsilon < invokes_[i].due) continue;
        // Copied out because the operation may add delayed calls and so move the entries.
        Behaviour* b = invokes_[i].behaviour;
        std::string op = invokes_[i].operation;
        // Settled before the call, so the operation can cancel its own repetition. The next moment
        // is counted from the due time, not from now, so lateness does not add up: due at 1.0 with
        // a repeat of 0.5 and run at 1.2, it is due again at 1.5. An entry runs at most once a
        // frame.
        if (invokes_[i].repeat > 0)
            invokes_[i].due += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        b->call(op);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
    // Delayed destructions that are due join this frame's destructions.
    for (auto& d : delayed_destroys_)
        if (time_.time + kTimeEpsilon >= d.due) {
            // If the object has gone in the meantime this passes null, which destroy() ignores;
            // resetting the handle marks the entry for erasing.
            destroy(d.object.get());
            d.object.reset();
        }
    delayed_destroys_.erase(std::remove_if(delayed_destroys_.begin(), delayed_destroys_.end(),
                                           [](const DelayedDestroy& d) { return d.object.empty(); }),
                            delayed_destroys_.end());
}

// ---- the frame ----

void World::run_starts() {
    // A start() may create or enable further behaviours; they are queued anew and started in
    // another round of this loop, before the frame goes on.
    while (!start_queue_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(start_queue_);
        // Lower start_order first, then older objects. The sort is stable, so behaviours of one
        // object with the same start_order keep the order in which they were queued.
        std::stable_sort(batch.begin(), batch.end(), [](Behaviour* a, Behaviour* b) {
            int oa = a->type() ? a->type()->start_order : 0;
            int ob = b->type() ? b->type()->start_order : 0;
            if (oa != ob) return oa < ob;
            return a->object().serial() < b->object().serial();
        });
        std::vector<std::pair<ObjectRef, Behaviour*>> refs;
        // An earlier start() may remove a later object, so each behaviour pointer is used only
        // after its object's handle still resolves.
        for (Behaviour* b : batch) refs.push_back({b->object_ref(), b});
        for (auto& [ref, b] : refs) {
            if (!ref.exists()) continue;
            // Cleared before the check below, so a behaviour disabled since it was queued can be
            // queued again when it is next enabled.
            b->start_queued_ = false;
            if (b->started_ || !b->active()) continue;
            b->started_ = true;
            b->start();
        }
    }
}

// Everything in a frame hangs on this order: starts before updates, routines and delayed calls
// between update() and late_update(), and removals and scene changes only after the last hook.
void World::step(float real_delta) {
    stepping_ = true;
    time_.frame += 1;
    time_.real_delta = real_delta;
    time_.delta = real_delta * time_.time_scale;
    time_.time += time_.delta;
    time_.real += real_delta;

    // Services are walked by index because one may be added during the call, which can move the
    // list.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->begin_frame();

    run_starts();

    // Fixed physics steps in game time; none while the time scale is 0.
    physics_accumulator_ += time_.delta;
    int steps = 0;
    // A frame of 0.05 gives two steps of 0.02 and carries 0.01 over to the next. The small margin
    // keeps rounding from putting off a step that is due.
    while (physics_accumulator_ + 1e-7 >= Time::kFixedStep && steps < 10) {
        physics_accumulator_ -= Time::kFixedStep;
        ++steps;
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->fixed_step(Time::kFixedStep);
    }
    // A frame of 0.5 would need 25 steps; after 10 the remaining time is dropped, so a slow frame
    // does not load more steps onto the frames after it.
    if (steps == 10) physics_accumulator_ = 0;

    // Per-frame work of behaviours that had started before this frame's work began.
    run_pass(update_pass_, &Behaviour::update, Behaviour::kSkipUpdate);
    run_routines();
    run_invokes();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frame_update(time_.delta);
    run_pass(late_update_pass_, &Behaviour::late_update, Behaviour::kSkipLateUpdate);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->render();
    run_pass(gui_pass_, &Behaviour::on_gui, Behaviour::kSkipGui);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->after_gui();

    flush_destroyed();
    // Comes after the flush, when no hook of this frame is still running, as loading removes the
    // old scene's objects at once.
    do_pending_load();
    stepping_ = false;
}

void World::refresh_pass(PassList& list, unsigned skip) {
    auto add_object = [&](SceneObject* o) {
        if (!o || o->is_template_) return;
        for (auto& c : o->components_)
            if (Behaviour* b = c->behaviour_; b && !(b->skip_passes_ & skip)) list.items.push_back({o->ref(), b, o});
    };
    // The list is made anew when something it has looked at was removed, became a template or
    // gained a component, or when order_ has become shorter than the part already covered.
    if (!list.made || list.reshapes != reshapes_ || list.order_size > order_.size()) {
        list.items.clear();
        for (SceneObject* o : order_) add_object(o);
    } else {
        // Nothing it had looked at changed but the behaviours' own flags, which only ever drop
        // a behaviour from a pass; what was made since comes last in creation order. The same
        // list as made anew, without a walk over every object (many thousands at a time).
        if (list.dirty)
            std::erase_if(list.items, [skip](const PassList::Item& item) { return item.behaviour->skip_passes_ & skip; });
        for (size_t i = list.order_size; i < order_.size(); ++i) add_object(order_[i]);
    }
    list.made = true;
    list.population = population_version_;
    list.removals = removals_;
    list.reshapes = reshapes_;
    list.order_size = order_.size();
    // Tells on_component_added() which objects some list has already covered. A value that is too
    // high costs only a needless rebuild.
    pass_seen_ = std::max(pass_seen_, order_.size());
    list.dirty = false;
}

void World::run_pass(PassList& list, void (Behaviour::*hook)(), unsigned skip) {
    if (list.dirty || list.population != population_version_) refresh_pass(list, skip);
    // Objects that come during the pass wait for the next frame (their behaviours start then);
    // the list is not rebuilt while it is walked. While no object was removed since the list was
    // brought up to date, every object on it is still there and its handle need not be looked up
    // (at many units the handle's slot is one more memory read an item).
    const size_t count = list.items.size();
    for (size_t i = 0; i < count; ++i) {
        auto& [ref, b, kept] = list.items[i];
        SceneObject* o = list.removals == removals_ ? kept : ref.get();
        // Checked at the moment of the call, since an earlier hook in the same pass may have
        // hidden the object or disabled the behaviour.
        if (!o || !o->shown() || !b->started_ || !b->enabled_ || (b->skip_passes_ & skip)) continue;
        (b->*hook)();
        if (b->skip_passes_ & skip) list.dirty = true;  // it does nothing in this pass
    }
}

// Hidden objects and inactive behaviours are not told. The handle is asked before each component,
// in case a hook removed the object.
void World::set_application_paused(bool paused) {
    for (SceneObject* o : objects()) {
        if (!o->shown()) continue;
        ObjectRef r = o->ref();
        for (size_t i = 0; i < o->components_.size() && r.exists(); ++i)
            if (auto* b = o->components_[i]->behaviour_; b && b->active())
                b->on_application_pause(paused);
    }
}

// ---- scenes ----

void World::load_scene(const std::string& name) {
    // Only notes the wish, which do_pending_load() meets at the end of step(). Of several requests
    // in one frame the last one counts.
    pending_scene_ = name;
    has_pending_scene_ = true;
}

void World::load_scene(int build_index) {
    std::string name = source_ ? source_->scene_name(build_index) : std::string();
    if (name.empty()) {
        Log::errorf("no scene with build index {}", build_index);
        return;
    }
    load_scene(name);
}

int World::scene_index() const { return source_ ? source_->scene_index(scene_name_) : -1; }

// Destroys the roots, whose children go with them. Templates stay because objects() leaves them
// out, and the flush makes the removal complete before this returns.
void World::unload_scene() {
    for (SceneObject* o : objects())
        if (!o->parent_ && !o->keep_across_loads_ && !o->destroy_pending_) destroy(o);
    flush_destroyed();
}

void World::do_pending_load() {
    if (!has_pending_scene_) return;
    // Cleared first, and the name copied, so a scene requested by a hook during this load is kept
    // for the next frame.
    has_pending_scene_ = false;
    std::string name = pending_scene_;
    if (!source_ || source_->scene_index(name) < 0) {
        Log::errorf("cannot load scene \"{}\": it is not in the build list", name);
        return;
    }
    load_scene_now(name);
}

// Unloads first, so old and new scene objects do not mix; if the source then fails, the old scene
// is already gone. Services are told only after the source has built the whole scene.
bool World::load_scene_now(const std::string& name) {
    if (!source_) {
        Log::errorf("cannot load scene \"{}\": no content", name);
        return false;
    }
    unload_scene();
    scene_announced_ = false;
    scene_name_ = name;
    if (!source_->load_scene(*this, name)) return false;
    // Services made by another's notice are in the list by then and get theirs in turn.
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->scene_loaded();
    scene_announced_ = true;
    return true;
}

ObjectRef World::main_camera() const { return find(main_camera_name_); }

ObjectRef World::find_template(const std::string& name) {
    if (!source_) {
        Log::errorf("no template \"{}\": no content", name);
        return {};
    }
    return source_->find_template(*this, name);
}

// ---- behaviour helpers ----

void Behaviour::start_routine(Routine routine) { world().start_routine(*this, std::move(routine)); }
void Behaviour::stop_all_routines() { world().stop_routines(*this); }
void Behaviour::invoke(const std::string& operation, float delay, float repeat) {
    world().invoke(*this, operation, delay, repeat);
}
void Behaviour::cancel_invoke(const std::string& operation) { world().cancel_invoke(*this, operation); }
bool Behaviour::is_invoking(const std::string& operation) const {
    return world().is_invoking(*this, operation);
}
float Behaviour::delta_time() const { return world().time().delta; }

// Finds the operation by name in the behaviour's registered type and calls it. An unknown name or
// an unfit argument is logged and gives false, and nothing is called.
bool Behaviour::call(const std::string& operation, const Value& arg) {
    const TypeInfo* t = type();
    const OperationInfo* op = t ? t->operation(operation) : nullptr;
    if (!op) {
        Log::errorf("\"{}\" has no operation \"{}\"", object().path(), operation);
        return false;
    }
    // The wrappers made by TypeBuilder::op() take the argument out with std::get, which throws on
    // the wrong alternative, so only the converted value may be passed on.
    Value converted;
    if (!value_to_arg(arg, op->arg, converted)) {
        Log::errorf("operation \"{}\" of \"{}\" takes {}", operation, object().path(),
                    arg_kind_name(op->arg));
        return false;
    }
    op->call(*this, converted);
    return true;
}

}  // namespace cs
