/*
 * Binds the navigation markers and the agent to names in the global type registry, each option
 * name tied to the member it sets, and attaches the checker for the "navigation" settings section.
 * Option names are camelCase where the members are snake_case.
 */
#include "engine/navigation/navigation_types.h"

#include "engine/core/type_registry.h"
#include "engine/navigation/navigation.h"

namespace cs {

void register_navigation_types() {
    auto& r = TypeRegistry::global();
    r.add<NavWalkable>("NavWalkable").option("size", &NavWalkable::size);
    r.add<NavObstacle>("NavObstacle").option("size", &NavObstacle::size);
    r.add<NavAgent>("NavAgent")
        .option("speed", &NavAgent::speed)
        .option("acceleration", &NavAgent::acceleration)
        .option("angularSpeed", &NavAgent::angular_speed)
        .option("stoppingDistance", &NavAgent::stopping_distance)
        .option("radius", &NavAgent::radius)
        .option("height", &NavAgent::height);
    r.add_settings_section("navigation", check_navigation_settings);
}

}  // namespace cs
