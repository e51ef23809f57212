#pragma once
// A flying arrow of an archer.

#include "engine/core/behaviour.h"

namespace cs {

// An arrow: sticks into the first unit it touches (never its own archer), goes on touching the
// ground, and is gone 5 seconds after it was spawned in any case.
class Arrow : public Behaviour {
public:
    ObjectRef arrowOwner;

    void start() override;
    void on_trigger_enter(SceneObject& other) override;
};

}  // namespace cs
