/*
 * Hands the object to the world's delayed destroy once, so no timer runs here.
 */
#include "game/battle/delete_particles.h"

#include "engine/core/world.h"

namespace cs {

void DeleteParticles::start() { world().destroy(&object(), lifetime); }

}  // namespace cs
