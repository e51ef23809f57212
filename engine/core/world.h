#pragma once
// The world: the running scene's objects, the frame loop, time, random numbers, timed routines,
// delayed calls, services and scene loading.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/data.h"
#include "engine/core/object_ref.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/spatial_grid.h"
#include "engine/core/time.h"

namespace cs {

// An engine service (physics, navigation, animation, input, interface, rendering). Services are
// made on first use and called by the frame loop at fixed points, in the order they were made.
class Service {
public:
    virtual ~Service() = default;
    // Before anything else in a frame (input takes its events here).
    virtual void begin_frame() {}
    // One fixed physics step of `dt` seconds of game time.
    virtual void fixed_step(float /*dt*/) {}
    // After per-frame work, routines and delayed calls; before late work. dt is game time.
    virtual void frame_update(float /*dt*/) {}
    // Drawing; the GUI pass of behaviours follows.
    virtual void render() {}
    // After the GUI pass.
    virtual void after_gui() {}
    // Once all of a scene's objects are loaded and created; a service made later in the scene
    // gets it on creation, so it reads the scene's settings as those made before.
    virtual void scene_loaded() {}
    // An object is about to be removed.
    virtual void object_removed(SceneObject& /*object*/) {}
    // Adds what the service shows to a state snapshot (e.g. the GUI pass's boxes).
    virtual void snapshot(Data& /*out*/) const {}
};

// Where scenes and templates come from: the content library.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    // Loads the scene's objects into the world; false (with one error line) when it cannot.
    virtual bool load_scene(World& world, const std::string& name) = 0;
    virtual int scene_count() const = 0;
    virtual std::string scene_name(int build_index) const = 0;  // empty when out of range
    virtual int scene_index(const std::string& name) const = 0;  // -1 when unknown
    // A template by name, loaded on first use; empty with an error line when there is none.
    virtual ObjectRef find_template(World& world, const std::string& name) = 0;
    // Whether find_template would give one, without its line when not (a name a script gives
    // is the script's fault, not the content's).
    virtual bool has_template(World& world, const std::string& name) { return find_template(world, name).exists(); }
};

class World {
public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A number no other world of this run has had: a world made where another one was freed
    // has the same address but not the same identity.
    uint64_t identity() const { return identity_; }

    // ---- objects ----
    // A new empty object; its components are created as they are added.
    SceneObject* create(const std::string& name, SceneObject* parent = nullptr);
    // An object built without any hook being called (scene loading, copying); once the whole
    // tree is built, activate_new(root) awakes and enables it.
    SceneObject* create_inert(const std::string& name, SceneObject* parent = nullptr);
    // A deep copy of `original` (a template or a scene object) with its components, settings and
    // children; references inside the original point into the copy.
    SceneObject* spawn(const SceneObject& original, Vec3 position, Quat rotation,
                       SceneObject* parent = nullptr);
    SceneObject* spawn(const ObjectRef& original, Vec3 position, Quat rotation,
                       SceneObject* parent = nullptr);
    // The same copy, left inert under `parent` (the loader places template instances so).
    SceneObject* copy_inert(const SceneObject& original, SceneObject* parent);
    // Removes an inert tree at once (a load that failed half way).
    void discard_inert(SceneObject& root);
    // Turns an inert tree into a template tree (a template built from another template).
    void mark_template(SceneObject& root);
    // Destroys the object and everything below it at the end of the frame (or after `delay`
    // seconds of game time). Until then it exists and is found.
    void destroy(SceneObject* object, float delay = 0);
    void destroy(const ObjectRef& object, float delay = 0);
    // The object (a root) stays when another scene loads.
    void keep_across_loads(SceneObject& object);

    // ---- class-level handles ----
    // A handle held by a class rather than by an object (a behaviour's single instance, a chosen
    // target) is emptied when the world it points into goes, so that none outlives its world
    // (several runs in one process). Registered once per program, for the program's lifetime.
    static void clear_with_its_world(ObjectRef& handle);
    template <class T>
    static void clear_with_its_world(Ref<T>& handle) {
        add_teardown_clear([&handle](const World& w) {
            if (handle.object().world() == &w) handle.reset();
        });
    }

    SceneObject* resolve(uint32_t index, uint32_t generation) const;

    // ---- look-ups: shown scene objects only, in creation order ----
    // By name, or by a path "a/b/c" from a root object (a name holding a slash is found as a
    // plain name when no path matches).
    ObjectRef find(const std::string& name_or_path) const;
    // A name's answer is kept until an object comes, goes, is renamed, moved under another parent,
    // shown or hidden.
    ObjectRef find_with_tag(const std::string& tag) const;
    std::vector<ObjectRef> find_all_with_tag(const std::string& tag) const;
    // Tags by number: every tag gets one the first time it is named, and keeps it.
    uint32_t tag_id(const std::string& tag);
    // The number of a tag named before; false (and no number given) for one never named.
    bool named_tag(const std::string& tag, uint32_t& id) const;
    // The shown objects of a tag in search order (creation order), kept between changes. The
    // list is valid until the next object, tag or shown change.
    const std::vector<SceneObject*>& shown_with_tag(uint32_t tag) const;
    // Changes whenever the shown list of the tag may have changed.
    uint64_t tag_version(uint32_t tag) const { return tags_[tag]->version; }
    // Of the shown objects of a tag: the first in search order within `radius` of `at`
    // (distance <= radius), and the nearest (the first in search order among equally near ones);
    // nullptr when there is none. Both answer exactly as a scan of shown_with_tag would.
    SceneObject* first_with_tag_within(uint32_t tag, Vec3 at, float radius) const;
    // With `second`, also the distance of the next nearest one after it (infinity when there is
    // none), which tells how far the answer holds.
    SceneObject* nearest_with_tag(uint32_t tag, Vec3 at, float* second = nullptr) const;
    // Appends to `out` the places in shown_with_tag of every shown object of a tag within
    // `radius` of `at` (distance <= radius), in no particular order; with `most`, it stops once it
    // has appended more than `most`.
    void with_tag_within(uint32_t tag, Vec3 at, float radius, std::vector<uint32_t>& out,
                         size_t most = SIZE_MAX) const;
    // nearest_with_tag with the next nearest's distance, also listing the places in
    // shown_with_tag and distances of every shown object of the tag within `margin` of that
    // distance: those with_tag_within(next + margin, most) gives, the nearest among them.
    SpatialGrid::NearestListed nearest_with_tag_listed(uint32_t tag, Vec3 at, float margin,
                                                       std::vector<SpatialGrid::Near>& listed,
                                                       size_t most = SIZE_MAX) const;
    // The grid of the shown objects of a tag, brought up to date: for reading many of their
    // places at once (kept_position of a place in shown_with_tag is that object's position()).
    const SpatialGrid& tag_grid(uint32_t tag) const { return fresh_grid(tag); }
    // How far the shown objects of a tag have moved: a mark taken now, and from a mark, a bound
    // on how far any of them can be from where it stood when the mark was taken (infinity once one
    // was shown, hidden, came, went, or was moved through a parent or set under one).
    struct TagTravel {
        uint64_t version = 0, jumps = 0;
        double travelled = 0;
    };
    TagTravel travel_mark(uint32_t tag) const;
    double travel_since(uint32_t tag, const TagTravel& mark) const;
    // The first component of type T on a shown object, and all of them. The answer is kept
    // until an object or component comes or goes, or an object is shown or hidden. T may also be
    // an interface that components implement beside Component.
    template <class T>
    T* find_first() const {
        const std::vector<Component*>& all = components_of<T>();
        return all.empty() ? nullptr : cast<T>(all.front());
    }
    template <class T>
    std::vector<T*> find_all() const {
        const std::vector<Component*>& all = components_of<T>();
        std::vector<T*> out;
        out.reserve(all.size());
        for (Component* c : all) out.push_back(cast<T>(c));
        return out;
    }
    // Every scene object (shown or not, templates excluded), in creation order.
    std::vector<SceneObject*> objects() const;
    size_t object_count() const;

    // ---- the frame ----
    // Runs one frame of `real_delta` seconds of real time.
    void step(float real_delta);
    const Time& time() const { return time_; }
    void set_time_scale(float scale) { time_.time_scale = scale < 0 ? 0 : scale; }
    float time_scale() const { return time_.time_scale; }
    Random& random() { return random_; }
    // Application pause and resume, passed to every active behaviour.
    void set_application_paused(bool paused);

    // ---- routines and delayed calls ----
    void start_routine(Behaviour& owner, Routine routine);
    void stop_routines(const Behaviour& owner);
    void invoke(Behaviour& owner, const std::string& operation, float delay, float repeat);
    void cancel_invoke(const Behaviour& owner, const std::string& operation);
    bool is_invoking(const Behaviour& owner, const std::string& operation) const;
    size_t routine_count() const;

    // ---- scenes ----
    void set_scene_source(SceneSource* source) { source_ = source; }
    SceneSource* scene_source() const { return source_; }
    // Loads at the end of the current frame: every object not kept across loads is destroyed.
    void load_scene(const std::string& name);
    void load_scene(int build_index);
    // Loads at once (start of a run, tests). False when the scene could not be loaded.
    bool load_scene_now(const std::string& name);
    const std::string& scene_name() const { return scene_name_; }
    int scene_index() const;
    // The scene's main camera object, named by the scene.
    ObjectRef main_camera() const;
    void set_main_camera_name(const std::string& name) { main_camera_name_ = name; }
    const std::string& main_camera_name() const { return main_camera_name_; }
    // A template by name from the scene source; empty with an error line when there is none.
    ObjectRef find_template(const std::string& name);
    // An object kept outside the scene as a template: never found, updated or shown.
    SceneObject* create_template(const std::string& name);

    // The scene's "settings" block, for services that need scene-wide values.
    const Data& scene_settings() const { return scene_settings_; }
    void set_scene_settings(Data settings) { scene_settings_ = std::move(settings); }

    // ---- screen ----
    Vec2 screen_size() const { return screen_size_; }
    void set_screen_size(Vec2 size) { screen_size_ = size; }
    // Parts of the screen that something other than the interface draws in (an ad's views),
    // by name, for the whole run: the interface lays itself out clear of them at every shape,
    // shown or not, so nothing moves when they come and go. `area` gives the part for a screen
    // size.
    using ScreenArea = std::function<Rect(Vec2 screen)>;
    void reserve_screen(const std::string& name, ScreenArea area) { screen_reserves_[name] = std::move(area); }
    void release_screen(const std::string& name) { screen_reserves_.erase(name); }
    // The reserved parts for the screen now, in name order.
    std::vector<std::pair<std::string, Rect>> reserved_screen() const {
        std::vector<std::pair<std::string, Rect>> out;
        each_reserved_screen([&](const std::string& name, const Rect& part) { out.emplace_back(name, part); });
        return out;
    }
    // The same, handed to `f(name, part)` one by one with no list made.
    template <class F>
    void each_reserved_screen(F&& f) const {
        for (const auto& [name, area] : screen_reserves_)
            if (area) f(name, area(screen_size_));
    }

    // ---- services ----
    template <class T>
    T& service() {
        if (Service* known = known_service(service_number<T>())) return *static_cast<T*>(known);
        auto it = services_by_type_.find(typeid(T));
        if (it != services_by_type_.end()) {
            remember_service(service_number<T>(), it->second);
            return *static_cast<T*>(it->second);
        }
        auto s = std::make_unique<T>(*this);
        T* raw = s.get();
        services_by_type_[typeid(T)] = raw;
        services_.push_back(std::move(s));
        if (scene_announced_) raw->scene_loaded();
        return *raw;
    }
    template <class T>
    T* find_service() const {
        if (Service* known = known_service(service_number<T>())) return static_cast<T*>(known);
        auto it = services_by_type_.find(typeid(T));
        if (it == services_by_type_.end()) return nullptr;
        remember_service(service_number<T>(), it->second);
        return static_cast<T*>(it->second);
    }
    // Registers a service under the interface type I (e.g. a headless or a real renderer).
    // Every service, in the order they were made.
    const std::vector<std::unique_ptr<Service>>& services() const { return services_; }
    template <class I>
    void set_service(std::unique_ptr<I> s) {
        I* raw = s.get();
        services_by_type_[typeid(I)] = raw;
        known_services_.clear();  // a type may now name another service
        services_.push_back(std::move(s));
        if (scene_announced_) raw->scene_loaded();
    }

    // ---- called by scene objects ----
    void on_tag_changed(SceneObject& object, uint32_t old_tag);
    void on_parent_changed(SceneObject& object);
    // A member of the tag moved by `travel` (infinity: by no known amount).
    void note_moved(uint32_t tag, float travel);
    // Bumped whenever an object's shown flag or parent changes: what objects keep of shown() is
    // good while it stays the same.
    uint64_t shown_version() const { return shown_version_; }
    void note_shown_changed() { ++shown_version_; }
    void note_structure_changed() { ++components_version_; }
    // The scale of an object that was already there may have changed (its own, or its parent).
    void note_rescaled() { ++scale_version_; }
    uint64_t scale_version() const { return scale_version_; }
    // Changes whenever an object or component comes or goes, or an object is renamed, shown,
    // hidden, moved under another parent or marked for destruction.
    uint64_t structure_version() const { return components_version_; }
    void on_component_added(Component& c);
    void on_active_changed(SceneObject& object);
    // Awakes and enables a freshly built object tree (loader and spawn call it once built).
    void activate_new(SceneObject& root);

private:
    // Every component of one kind (a class and what derives from it), templates and hidden
    // objects too, kept up to date as components come and go; the shown ones are picked out
    // again only after a change.
    struct KindList {
        bool (*is)(const Component*) = nullptr;
        std::vector<Component*> all;  // by object creation order, then component order, once sorted
        bool sorted = true;
        uint64_t version = 0;
        std::vector<Component*> shown;
    };
    KindList& kind_list(int kind, bool (*is)(const Component*)) const;
    const std::vector<Component*>& shown_of(KindList& k) const;
    void kinds_add(Component& c);
    static bool kind_order(const Component* a, const Component* b);
    void kinds_remove(SceneObject& o);

    // A component known to be a T as a T: a plain conversion for component classes, the
    // class table's cast for interfaces.
    template <class T>
    static T* cast(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return c->as<T>();
    }
    template <class T>
    const std::vector<Component*>& components_of() const {
        KindList& k = kind_list(ComponentClass::kind<T>(), [](const Component* c) { return c->as<T>() != nullptr; });
        return shown_of(k);
    }

    // The objects of one tag, their shown ones in search order and the grid of those.
    struct TagIndex {
        std::string name;
        std::vector<SceneObject*> members;  // creation order, shown or not, templates too
        uint64_t version = 1;               // bumped whenever the shown list may change
        uint64_t moved = 0;                 // bumped whenever a member may have moved
        mutable std::vector<SceneObject*> shown;
        mutable uint64_t shown_version = 0;
        mutable SpatialGrid grid;
        mutable uint64_t grid_version = 0, grid_moved = 0;
        // Travel: the sum over past periods (frames) of the furthest any member moved in each,
        // and the furthest in the current period; moves of no known length are counted apart.
        double travel_done = 0;
        float travel_now = 0;
        uint64_t travel_frame = 0;
        uint64_t jumps = 0;
    };
    void touch_tag(uint32_t tag) { ++tags_[tag]->version; }
    const TagIndex& fresh_tag(uint32_t tag) const;
    const SpatialGrid& fresh_grid(uint32_t tag) const;

    // The behaviours one per-frame pass visits, in object creation order, then component order.
    struct PassList {
        struct Item {
            ObjectRef ref;
            Behaviour* behaviour;
            SceneObject* object;  // good while no object was removed since the list was made
        };
        std::vector<Item> items;
        uint64_t population = 0;
        uint64_t removals = 0;   // removals_ when the list was last brought up to date
        uint64_t reshapes = 0;   // reshapes_ then
        size_t order_size = 0;   // how many of `order_` it had looked at then
        bool made = false;
        bool dirty = true;
    };
    void run_pass(PassList& list, void (Behaviour::*hook)(), unsigned skip);
    // Brings the list up to date: made anew after a change to objects it had looked at; else the
    // behaviours that left the pass are dropped and those of objects made since are added.
    void refresh_pass(PassList& list, unsigned skip);

    struct Slot {
        std::unique_ptr<SceneObject> object;
        uint32_t generation = 1;
    };
    struct RoutineEntry {
        ObjectRef owner;
        const Behaviour* behaviour;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct InvokeEntry {
        ObjectRef owner;
        Behaviour* behaviour;
        std::string operation;
        double due;
        float repeat;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        ObjectRef object;
        double due;
    };

    static void add_teardown_clear(std::function<void(const World&)> clear);

    SceneObject* new_object(const std::string& name);
    ObjectRef find_now(const std::string& name_or_path) const;
    SceneObject* clone_tree(const SceneObject& src, SceneObject* parent,
                            std::unordered_map<const SceneObject*, SceneObject*>& map);
    void refresh_activation(SceneObject& o);
    void refresh_activation(const std::vector<ObjectRef>& objects);
    // `root` and everything below it, depth first in child order, as references: the hooks
    // run on them may change the hierarchy.
    static std::vector<ObjectRef> subtree(SceneObject& root);
    void run_starts();
    void run_routines();
    void run_invokes();
    void flush_destroyed();
    void remove_object(SceneObject& root);
    void remove_one(SceneObject& o);  // an object without children
    void unload_scene();
    void do_pending_load();
    void resume(Routine::Handle h);
    void drop_finished_routines();

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_slots_;
    std::vector<SceneObject*> order_;  // creation order; null entries are compacted away
    bool order_has_gaps_ = false;      // an object left `order_` since the last compaction
    std::vector<std::unique_ptr<TagIndex>> tags_;
    uint64_t scale_version_ = 0;
    std::unordered_map<std::string, uint32_t> tag_ids_;
    struct FoundName {
        uint64_t version = 0;
        ObjectRef object;
    };
    mutable std::unordered_map<std::string, FoundName> found_names_;
    uint64_t population_version_ = 1;  // bumped when an object or component comes or goes
    uint64_t removals_ = 0;            // bumped when an object is removed (its components with it)
    // Bumped by every change to the objects already in `order_` that the pass lists depend on:
    // one removed, made a template, or given a component after it was built. Objects that are
    // made (with their components) only add to the end.
    uint64_t reshapes_ = 0;
    size_t pass_seen_ = 0;  // the most of `order_` any pass list has looked at
    PassList update_pass_, late_update_pass_, gui_pass_;
    const uint64_t identity_;
    uint64_t next_serial_ = 1;
    uint64_t components_version_ = 1;  // bumped by every change that may alter a find_all answer
    uint64_t shown_version_ = 1;
    mutable std::vector<std::unique_ptr<KindList>> kinds_;  // by kind number
    std::vector<Behaviour*> start_queue_;
    std::vector<SceneObject*> destroy_queue_;
    std::vector<DelayedDestroy> delayed_destroys_;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    bool in_routine_pass_ = false;

    Time time_;
    double physics_accumulator_ = 0;
    Random random_;
    Vec2 screen_size_{1280, 720};
    std::map<std::string, ScreenArea> screen_reserves_;

    SceneSource* source_ = nullptr;
    std::string scene_name_;
    std::string main_camera_name_ = "Main Camera";
    Data scene_settings_;
    std::string pending_scene_;
    bool has_pending_scene_ = false;
    bool stepping_ = false;
    bool scene_announced_ = false;  // the services have been told the scene is loaded

    std::vector<std::unique_ptr<Service>> services_;
    std::unordered_map<std::type_index, Service*> services_by_type_;
    // The services found by type so far, by a number each type gets on its first look-up: a
    // look-up by type name is a hash of the name, and units ask for services every frame.
    // (Should one type get two numbers, both find the same service.)
    static size_t next_service_number();
    template <class T>
    static size_t service_number() {
        static const size_t number = next_service_number();
        return number;
    }
    Service* known_service(size_t number) const {
        return number < known_services_.size() ? known_services_[number] : nullptr;
    }
    void remember_service(size_t number, Service* s) const {
        if (known_services_.size() <= number) known_services_.resize(number + 1, nullptr);
        known_services_[number] = s;
    }
    mutable std::vector<Service*> known_services_;
};

}  // namespace cs
