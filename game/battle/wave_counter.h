#pragma once
// The wave counter over the battle: which wave of the enemy's army is on the field and how long
// until the next, from the enemy spawner. Sets the label on its own object; shows nothing while
// the spawner is off.

#include <string>

#include "engine/core/behaviour.h"

namespace cs {

class WaveCounter : public Behaviour {
public:
    // Texts, with "{wave}" and "{seconds}" replaced.
    std::string first = "First wave in {seconds} s";
    std::string waiting = "Wave {wave} — next in {seconds} s";
    std::string coming = "Wave {wave}";

    void update() override;
};

}  // namespace cs
