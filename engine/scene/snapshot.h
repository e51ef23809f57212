#pragma once
// A state snapshot of a world as one JSON object: frame, times, scene, class-level members, the
// log lines since the last snapshot, and every scene object with every registered field.

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace cs {

class Snapshotter {
public:
    // Lines already in the log belong to no snapshot of this run.
    Snapshotter();
    // One snapshot; its log holds the lines written since the previous snapshot.
    nlohmann::json take(const World& world);

private:
    size_t log_seen_ = 0;
};

// One scene object as the dump shows it.
nlohmann::json object_json(const SceneObject& object);

}  // namespace cs
