/*
 * Shoots arrows for a unit whose aim and validation both go through its Character.
 */
#include "game/battle/archer.h"

#include "engine/core/world.h"
#include "game/battle/arrow.h"
#include "game/battle/character.h"

namespace cs {

std::string archer::validate() const {
    return validate_on<Character>("Character");
}

// With no spawner nothing is shot; the owner is set straight after spawning so the arrow can spare
// its own archer.
void archer::release_arrow() {
    if (SceneObject* at = arrowSpawner.get())
        if (SceneObject* a = spawn_arrow(at->rotation()))
            if (auto* arr = a->get_component<Arrow>()) arr->arrowOwner = object_ref();
}

bool archer::aim_point(Vec3& at) const {
    return aim_of<Character>(at);
}

}  // namespace cs
