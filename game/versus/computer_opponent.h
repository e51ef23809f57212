#pragma once
// The computer playing one side of the two-player battle. It gives its orders through the side's
// own army command, exactly as a person's presses would be taken: it can only spend the gold the
// side has, deploy on the side's own half, and drop the bomb once it is fully loaded. It saves up
// for a group and deploys the group together, picks unit types by what the other side fields,
// sends groups towards enemy units on its half to defend, and drops its bomb on clusters of enemy
// units. Enabled on the side not in play when the battle is against the computer.
//
// It plays at one of the scene's strengths (Easy, Normal, Hard): the menu's choice
// (`VersusMatch::strength`), else the scene's `strength`. A strength sets how often it thinks,
// how large its groups are, whether it answers what the other side fields and how large a
// cluster is worth its bomb.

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

// One strength of the computer: the decision settings it plays with.
struct ComputerStrength {
    std::string name;
    float thinkInterval = 0;
    int groupSize = 0;
    int bombMinTargets = 0;
    bool answers = true;  // picks units that answer what the other side fields; else at random
    static void describe(RecordFields<ComputerStrength>& f) {
        f.field("name", &ComputerStrength::name)
            .field("thinkInterval", &ComputerStrength::thinkInterval)
            .field("groupSize", &ComputerStrength::groupSize)
            .field("bombMinTargets", &ComputerStrength::bombMinTargets)
            .field("answers", &ComputerStrength::answers);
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
    std::vector<ComputerStrength> strengths;  // may be empty: the settings above hold
    std::string strength;                     // the scene's strength when the menu chose none

    void start() override;
    void update() override;
    std::string validate() const override;

    // One decision: drop the bomb if worth it, then deploy the planned group if it is affordable.
    void think();

    // Plays at the named strength from now on (a name of `strengths`, any case); false, and
    // nothing changes, for a name it does not have.
    bool useStrength(const std::string& name);

    // ---- run-time state (registered for inspection) ----
    std::string playing;        // the strength in use
    bool answers = true;        // whether groups answer what the other side fields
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
