#pragma once
// A flying arrow of an archer.

#include <functional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace cs {

// An arrow: sticks into the first unit it touches (never its own archer), goes on touching the
// ground, and is gone 5 seconds after it was spawned in any case. Each hit sounds.
class Arrow : public Behaviour {
public:
    ObjectRef arrowOwner;
    // Objects of this tag sound a hit too, though the arrow flies on through them (the two-player
    // battle's arrows, whose archer sets it to the units it fights); empty for none.
    std::string hitSoundTag;
    // Told where each sounded hit was (a battle between two games passes it on).
    std::function<void(Vec3)> onHitSound;

    void start() override;
    void on_trigger_enter(SceneObject& other) override;

private:
    void sound_hit();
    bool flew_through_ = false;
};

}  // namespace cs
