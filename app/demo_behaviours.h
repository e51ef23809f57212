#pragma once
// Two small behaviours for the engine's demo scene: a spawner that drops copies of a template
// at intervals, and a drifter that moves at a constant velocity and leaves after its lifetime.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "engine/core/summary.h"

namespace cs {

class DemoSpawner : public Behaviour, public SummaryProvider {
public:
    Template prefab;
    float interval = 1;
    int maxCount = 10;
    float spread = 5;

    int spawned = 0;

    void start() override;
    void Spawn();
    void summarize(std::vector<std::string>& lines) const override;
};

class DemoDrifter : public Behaviour {
public:
    Vec3 velocity;
    float lifetime = 5;

    float age = 0;

    void update() override;
};

void register_demo_types();

}  // namespace cs
