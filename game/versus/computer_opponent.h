#pragma once
// The computer playing one side of the two-player battle. It gives its orders through the side's
// own army command, exactly as a person's presses would be taken: it can only spend the gold the
// side has, deploy on the side's own half, and drop the bomb once it is fully loaded. It saves up
// for a group and deploys the group together, picks unit types by what the other side fields,
// sends groups towards enemy units on its half to defend, and drops its bomb on clusters of enemy
// units. Enabled on the side not in play when the battle is against the computer.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"

namespace cs {

class CharacterManagerMultiplayer;

// Which unit type to answer a kind of enemy unit with, by `unitType` names.
struct VersusCounter {
    std::string faced;
    std::string answer;
    static void describe(RecordFields<VersusCounter>& f) {
        f.field("faced", &VersusCounter::faced).field("answer", &VersusCounter::answer);
    }
};

class ComputerOpponent : public Behaviour {
public:
    // ---- settings ----
    float thinkInterval = 0;   // seconds of game time between decisions
    int groupSize = 0;         // units deployed together
    float groupSpread = 0;     // distance between neighbouring members of a group, across the field
    float deployDistance = 0;  // distance from the centre line at which groups are deployed
    float laneWidth = 0;       // groups are deployed within this distance of the field's long axis
    int bombMinTargets = 0;    // enemy units under the blast that are worth the bomb
    std::vector<VersusCounter> counters;

    void start() override;
    void update() override;
    std::string validate() const override;

    // One decision: drop the bomb if worth it, then deploy the planned group if it is affordable.
    void think();

    // ---- run-time state (registered for inspection) ----
    std::vector<int> plan;  // unit type indices of the next group
    float sinceThought = 0;
    int groupsSent = 0;
    int bombsDropped = 0;

private:
    CharacterManagerMultiplayer* command() const;
    void consider_bomb(CharacterManagerMultiplayer& cm);
    void make_plan(CharacterManagerMultiplayer& cm);
    void send_group(CharacterManagerMultiplayer& cm);
    int type_index(const CharacterManagerMultiplayer& cm, const std::string& unit_type) const;
    int plan_cost(const CharacterManagerMultiplayer& cm) const;
};

}  // namespace cs
