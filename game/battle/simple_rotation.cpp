/*
 * Scales the turn by frame time, so the rate is independent of frame rate: speed 90 over 0.02 s
 * turns by -1.8 degrees.
 */
#include "game/battle/simple_rotation.h"

#include "engine/core/scene_object.h"

namespace cs {

void SimpleRotation::update() { object().rotate({0, -speed * delta_time(), 0}); }

}  // namespace cs
