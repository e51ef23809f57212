#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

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
    auto& p = h.promise();
    assert(p.world && "a routine waits only after being started with start_routine");
    const Time& t = p.world->time();
    p.wait = kind;
    p.set_frame = t.frame;
    p.wake_at = kind == WaitKind::real_seconds ? t.real + seconds : t.time + seconds;
}

// ---- world ----

World::World(uint64_t seed) : random_(seed) {
    slots_.push_back({});  // index 0 is never used, so a zeroed handle never resolves
}

World::~World() {
    // Remove every object (their components may still talk to services), then the services.
    for (auto& r : routines_) r.handle.destroy();
    routines_.clear();
    std::vector<SceneObject*> all;
    for (auto& s : slots_)
        if (s.object && !s.object->parent()) all.push_back(s.object.get());
    for (SceneObject* o : all) remove_object(*o);
    slots_.clear();
    services_by_type_.clear();
    while (!services_.empty()) services_.pop_back();
}

SceneObject* World::resolve(uint32_t index, uint32_t generation) const {
    if (index == 0 || index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    if (s.generation != generation || !s.object) return nullptr;
    return s.object.get();
}

SceneObject* World::new_object(const std::string& name) {
    ++components_version_;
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
    order_.push_back(o);
    by_tag_[o->tag_].push_back(o);
    return o;
}

SceneObject* World::create(const std::string& name, SceneObject* parent) {
    SceneObject* o = new_object(name);
    if (parent) {
        o->is_template_ = parent->is_template_;
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    if (!o->is_template_ && o->shown()) o->awake_done_ = true;
    return o;
}

SceneObject* World::create_inert(const std::string& name, SceneObject* parent) {
    SceneObject* o = new_object(name);
    o->inert_ = true;
    if (parent) {
        o->is_template_ = parent->is_template_;
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    return o;
}

SceneObject* World::create_template(const std::string& name) {
    SceneObject* o = new_object(name);
    o->is_template_ = true;
    o->inert_ = true;
    return o;
}

void World::keep_across_loads(SceneObject& object) { object.root()->keep_across_loads_ = true; }

void World::on_tag_changed(SceneObject& object, const std::string& old_tag) {
    auto& list = by_tag_[old_tag];
    list.erase(std::remove(list.begin(), list.end(), &object), list.end());
    auto& to = by_tag_[object.tag_];
    // Keep creation order within the tag list.
    auto at = std::upper_bound(to.begin(), to.end(), &object,
                               [](SceneObject* a, SceneObject* b) { return a->serial_ < b->serial_; });
    to.insert(at, &object);
}

void World::on_component_added(Component& c) {
    ++components_version_;
    SceneObject& o = c.object();
    if (o.inert_ || o.is_template_ || !o.awake_done_) return;
    c.awake_done_ = true;
    c.awake();
    refresh_activation(o);
}

std::vector<ObjectRef> World::subtree(SceneObject& root) {
    std::vector<ObjectRef> out;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        out.push_back(o->ref());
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
    refresh_activation(subtree(object));
}

void World::refresh_activation(SceneObject& o) {
    if (o.inert_ || o.is_template_) return;
    bool shown = o.shown();
    if (shown && !o.awake_done_) {
        o.awake_done_ = true;
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            if (!c->awake_done_) {
                c->awake_done_ = true;
                c->awake();
            }
        }
    }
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
            c->enable_sent_ = true;
            c->on_enable();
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

void World::activate_new(SceneObject& root) {
    ++components_version_;
    std::vector<ObjectRef> objects = subtree(root);
    for (const ObjectRef& r : objects)
        if (SceneObject* o = r.get()) o->inert_ = false;
    refresh_activation(objects);
}

// ---- spawning ----

SceneObject* World::clone_tree(const SceneObject& src, SceneObject* parent, RemapTable& map) {
    SceneObject* o = create_inert(src.name_, parent);
    o->is_template_ = false;
    o->set_tag(src.tag_);
    o->active_ = src.active_;
    o->local_position_ = src.local_position_;
    o->local_rotation_ = src.local_rotation_;
    o->local_scale_ = src.local_scale_;
    map[&src] = o;
    for (const auto& c : src.components_) {
        const TypeInfo* type = c->type_;
        if (!type || !type->make) {
            Log::errorf("cannot copy a component of \"{}\": its type is not registered", src.path());
            continue;
        }
        std::unique_ptr<Component> copy = type->make();
        for (const auto& f : type->fields)
            if (f.role != FieldRole::state) f.copy(*copy, *c);
        copy->enabled_ = c->enabled_;
        o->attach_typed(std::move(copy), type);
    }
    for (const SceneObject* ch : src.children_)
        if (!ch->destroy_pending_ || src.is_template_) clone_tree(*ch, o, map);
    return o;
}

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
    if (parent) {
        root->parent_ = parent;
        parent->children_.push_back(root);
        // A copy placed inside a template is part of that template, never of the scene.
        if (parent->is_template_) mark_template(*root);
    }
    return root;
}

void World::discard_inert(SceneObject& root) { remove_object(root); }

void World::mark_template(SceneObject& root) {
    ++components_version_;
    root.is_template_ = true;
    for (SceneObject* c : root.children_) mark_template(*c);
}

SceneObject* World::spawn(const SceneObject& original, Vec3 position, Quat rotation,
                          SceneObject* parent) {
    SceneObject* root = copy_inert(original, nullptr);
    root->local_position_ = position;
    root->local_rotation_ = rotation.normalized();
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
    if (!object || object->destroy_pending_) return;
    if (delay > 0) {
        delayed_destroys_.push_back({object->ref(), time_.time + delay});
        return;
    }
    object->destroy_pending_ = true;
    destroy_queue_.push_back(object);
}

void World::destroy(const ObjectRef& object, float delay) { destroy(object.get(), delay); }

void World::remove_object(SceneObject& o) {
    ++components_version_;
    // Children first, then this object's components, then the object itself.
    while (!o.children_.empty()) remove_object(*o.children_.back());
    for (auto& s : services_) s->object_removed(o);
    for (auto& c : o.components_) {
        if (c->enable_sent_) {
            c->enable_sent_ = false;
            c->on_disable();
        }
    }
    for (auto& c : o.components_)
        if (c->awake_done_) c->on_destroy();
    // Routines and delayed calls of this object end with it.
    ObjectRef self = o.ref();
    for (auto& r : routines_)
        if (r.owner == self && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    for (auto& inv : invokes_)
        if (inv.owner == self) inv.cancelled = true;
    start_queue_.erase(std::remove_if(start_queue_.begin(), start_queue_.end(),
                                      [&](Behaviour* b) { return &b->object() == &o; }),
                       start_queue_.end());
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
        o.parent_ = nullptr;
    }
    auto& tagged = by_tag_[o.tag_];
    tagged.erase(std::remove(tagged.begin(), tagged.end(), &o), tagged.end());
    auto it = std::find(order_.begin(), order_.end(), &o);
    if (it != order_.end()) *it = nullptr;
    uint32_t index = o.index_;
    Slot& s = slots_[index];
    ++s.generation;
    s.object.reset();  // `o` is gone from here on
    free_slots_.push_back(index);
}

void World::flush_destroyed() {
    while (!destroy_queue_.empty()) {
        std::vector<ObjectRef> batch;
        for (SceneObject* o : destroy_queue_) batch.push_back(o->ref());
        destroy_queue_.clear();
        for (auto& r : batch)
            if (SceneObject* o = r.get()) remove_object(*o);
    }
    order_.erase(std::remove(order_.begin(), order_.end(), nullptr), order_.end());
    drop_finished_routines();
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

// ---- look-ups ----

namespace {
bool findable(const SceneObject* o) {
    return o && !o->is_template() && o->shown();
}
}  // namespace

ObjectRef World::find(const std::string& name_or_path) const {
    size_t slash = name_or_path.find('/');
    if (slash == std::string::npos) {
        for (SceneObject* o : order_)
            if (findable(o) && o->name() == name_or_path) return o->ref();
        return {};
    }
    std::string first = name_or_path.substr(0, slash);
    std::string rest = name_or_path.substr(slash + 1);
    for (SceneObject* o : order_) {
        if (!findable(o) || o->parent() || o->name() != first) continue;
        SceneObject* c = o->child(rest);
        if (findable(c)) return c->ref();
    }
    // A name may itself hold a slash ("Show/hide units"): then it is a plain name.
    for (SceneObject* o : order_)
        if (findable(o) && o->name() == name_or_path) return o->ref();
    return {};
}

ObjectRef World::find_with_tag(const std::string& tag) const {
    auto it = by_tag_.find(tag);
    if (it == by_tag_.end()) return {};
    for (SceneObject* o : it->second)
        if (findable(o)) return o->ref();
    return {};
}

std::vector<ObjectRef> World::find_all_with_tag(const std::string& tag) const {
    std::vector<ObjectRef> out;
    auto it = by_tag_.find(tag);
    if (it == by_tag_.end()) return out;
    for (SceneObject* o : it->second)
        if (findable(o)) out.push_back(o->ref());
    return out;
}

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
    Routine::Handle h = routine.release();
    h.promise().world = this;
    routines_.push_back({owner.object_ref(), &owner, h});
    size_t index = routines_.size() - 1;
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
    h.promise().wait = WaitKind::none;
    h.resume();
}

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
            case WaitKind::frame: due = time_.frame > p.set_frame; break;
            case WaitKind::game_seconds:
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
            h.destroy();
            routines_[i].handle = {};
        }
    }
    in_routine_pass_ = false;
    drop_finished_routines();
}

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

void World::invoke(Behaviour& owner, const std::string& operation, float delay, float repeat) {
    invokes_.push_back({owner.object_ref(), &owner, operation, time_.time + delay, repeat});
}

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
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || !invokes_[i].owner.exists()) continue;
        if (time_.time + kTimeEpsilon < invokes_[i].due) continue;
        Behaviour* b = invokes_[i].behaviour;
        std::string op = invokes_[i].operation;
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
            destroy(d.object.get());
            d.object.reset();
        }
    delayed_destroys_.erase(std::remove_if(delayed_destroys_.begin(), delayed_destroys_.end(),
                                           [](const DelayedDestroy& d) { return d.object.empty(); }),
                            delayed_destroys_.end());
}

// ---- the frame ----

void World::run_starts() {
    while (!start_queue_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(start_queue_);
        std::stable_sort(batch.begin(), batch.end(), [](Behaviour* a, Behaviour* b) {
            int oa = a->type() ? a->type()->start_order : 0;
            int ob = b->type() ? b->type()->start_order : 0;
            if (oa != ob) return oa < ob;
            return a->object().serial() < b->object().serial();
        });
        std::vector<std::pair<ObjectRef, Behaviour*>> refs;
        for (Behaviour* b : batch) refs.push_back({b->object_ref(), b});
        for (auto& [ref, b] : refs) {
            if (!ref.exists()) continue;
            b->start_queued_ = false;
            if (b->started_ || !b->active()) continue;
            b->started_ = true;
            b->start();
        }
    }
}

void World::step(float real_delta) {
    stepping_ = true;
    time_.frame += 1;
    time_.real_delta = real_delta;
    time_.delta = real_delta * time_.time_scale;
    time_.time += time_.delta;
    time_.real += real_delta;

    for (size_t i = 0; i < services_.size(); ++i) services_[i]->begin_frame();

    run_starts();

    // Fixed physics steps in game time; none while the time scale is 0.
    physics_accumulator_ += time_.delta;
    int steps = 0;
    while (physics_accumulator_ + 1e-7 >= Time::kFixedStep && steps < 10) {
        physics_accumulator_ -= Time::kFixedStep;
        ++steps;
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->fixed_step(Time::kFixedStep);
    }
    if (steps == 10) physics_accumulator_ = 0;

    // Per-frame work of behaviours that had started before this frame's work began.
    std::vector<SceneObject*> snapshot;
    snapshot.reserve(order_.size());
    for (SceneObject* o : order_)
        if (o && !o->is_template_) snapshot.push_back(o);
    std::vector<ObjectRef> refs;
    refs.reserve(snapshot.size());
    for (SceneObject* o : snapshot) refs.push_back(o->ref());

    auto each_behaviour = [&](auto&& fn) {
        for (auto& r : refs) {
            SceneObject* o = r.get();
            if (!o || !o->shown()) continue;
            for (size_t i = 0; i < o->components_.size(); ++i) {
                auto* b = o->components_[i]->behaviour_;
                if (b && b->started_ && b->enabled_) fn(*b);
                if (!r.exists() || !o->shown()) break;
            }
        }
    };

    each_behaviour([](Behaviour& b) { b.update(); });
    run_routines();
    run_invokes();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->frame_update(time_.delta);
    each_behaviour([](Behaviour& b) { b.late_update(); });
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->render();
    each_behaviour([](Behaviour& b) { b.on_gui(); });
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->after_gui();

    flush_destroyed();
    do_pending_load();
    stepping_ = false;
}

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

void World::unload_scene() {
    for (SceneObject* o : objects())
        if (!o->parent_ && !o->keep_across_loads_ && !o->destroy_pending_) destroy(o);
    flush_destroyed();
}

void World::do_pending_load() {
    if (!has_pending_scene_) return;
    has_pending_scene_ = false;
    std::string name = pending_scene_;
    if (!source_ || source_->scene_index(name) < 0) {
        Log::errorf("cannot load scene \"{}\": it is not in the build list", name);
        return;
    }
    load_scene_now(name);
}

bool World::load_scene_now(const std::string& name) {
    if (!source_) {
        Log::errorf("cannot load scene \"{}\": no content", name);
        return false;
    }
    unload_scene();
    scene_name_ = name;
    if (!source_->load_scene(*this, name)) return false;
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->scene_loaded();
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

bool Behaviour::call(const std::string& operation, const Value& arg) {
    const TypeInfo* t = type();
    const OperationInfo* op = t ? t->operation(operation) : nullptr;
    if (!op) {
        Log::errorf("\"{}\" has no operation \"{}\"", object().path(), operation);
        return false;
    }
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
