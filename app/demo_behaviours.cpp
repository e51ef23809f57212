/*
 * Defines two behaviours and registers their members under text names. The spawner's start
 * schedules Spawn by name, and its count serves as cap, name suffix and summary figure. The
 * drifter works from its own update alone.
 */
#include "app/demo_behaviours.h"

#include <fmt/format.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace cs {

void DemoSpawner::start() { invoke("Spawn", interval, interval); }

void DemoSpawner::Spawn() {
    // Later calls return here once the cap is reached. A missing prefab also returns without using
    // up a number.
    if (spawned >= maxCount || !prefab) return;
    Vec3 at = object().position() + Vec3{world().random().range(-spread, spread), 0,
                                         world().random().range(-spread, spread)};
    SceneObject* o = world().spawn(prefab.object, at, Quat::identity());
    // The count rises inside the name, so copies are numbered from 1.
    o->set_name(fmt::format("{} {}", prefab.get()->name(), ++spawned));
}

void DemoSpawner::summarize(std::vector<std::string>& lines) const {
    lines.push_back(fmt::format("{} spawned {} of {}", object().name(), spawned, maxCount));
}

void DemoDrifter::update() {
    age += delta_time();
    object().translate(velocity * delta_time());
    // Checked after the move, so the final frame still drifts.
    if (age >= lifetime) world().destroy(&object());
}

void register_demo_types() {
    auto& r = TypeRegistry::global();
    r.add<DemoSpawner>("DemoSpawner")
        .setting("prefab", &DemoSpawner::prefab)
        .setting("interval", &DemoSpawner::interval)
        .setting("maxCount", &DemoSpawner::maxCount)
        .option("spread", &DemoSpawner::spread)
        .state("spawned", &DemoSpawner::spawned)
        .op("Spawn", &DemoSpawner::Spawn);
    r.add<DemoDrifter>("DemoDrifter")
        .setting("velocity", &DemoDrifter::velocity)
        .setting("lifetime", &DemoDrifter::lifetime)
        .state("age", &DemoDrifter::age);
}

}  // namespace cs
