/*
 * Moves an object to its narrow-screen placement when it awakes, if the screen qualifies.
 */
#include "engine/view/aspect_pose.h"

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace cs {

bool AspectPose::holds() const {
    Vec2 s = world().screen_size();
    // Zero sizes are ruled out before dividing; 800 by 1600 gives 0.5.
    return s.x > 0 && s.y > 0 && s.x / s.y < max_aspect;
}

void AspectPose::awake() {
    if (!holds()) return;
    object().set_local_position(position);
    object().set_local_rotation(Quat::euler(rotation));
}

std::string AspectPose::validate() const {
    if (max_aspect < 0) return fmt::format("aspect pose maxAspect {} is below 0", max_aspect);
    return {};
}

}  // namespace cs
