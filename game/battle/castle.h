#pragma once
// A castle piece: hit points, extra reach for attackers, and the ruin it leaves when it falls.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/template.h"

namespace cs {

class Castle : public Behaviour {
public:
    float lives = 0;
    float size = 0;       // attackers stop this much further out; Castle itself never reads it
    Template fracture;    // the ruin; may be empty

    // Each frame: at 0 hit points or below the piece leaves its ruin and destroys itself.
    void update() override;
};

// The strength of a side's castle, in either battle: the hit points above 0 summed over the shown
// pieces of its tag.
float castle_strength(const World& world, const std::string& castle_tag);
// A strength as the battle screens and the run's summary show it: truncated toward zero, in plain
// decimal.
std::string strength_text(float strength);

}  // namespace cs
