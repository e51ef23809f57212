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
    // One snapshot; its log holds the lines written since the previous snapshot, and
    // "log_dropped" says how many of those were trimmed from memory before it could read them.
    nlohmann::json take(const World& world);

private:
    uint64_t log_seen_ = 0;  // the number of the last line a snapshot reported
};

// One scene object as the dump shows it.
nlohmann::json object_json(const SceneObject& object);

}  // namespace cs
