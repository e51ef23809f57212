#pragma once
// Keeps the course of a battle for the closing summary of a run and for dumps: units seen and
// lost per side, each castle's strength, pieces fallen.

#include <set>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/summary.h"

namespace cs {

class BattleReport : public Behaviour, public SummaryProvider {
public:
    // Run-time state, registered for inspection.
    int knightsSeen = 0, knightsLost = 0;
    int enemiesSeen = 0, enemiesLost = 0;
    float playerStrength = 0, enemyStrength = 0;
    int playerPiecesFallen = 0, enemyPiecesFallen = 0;

    void late_update() override;
    void summarize(std::vector<std::string>& lines) const override;

private:
    struct Side {
        std::set<uint64_t> alive;  // creation serials of last frame's members
        uint64_t version = 0;      // the tag's shown-list version they were read at
    };
    static void count(World& world, const std::string& tag, Side& side, int& seen, int& lost);
    static float strength(World& world, const std::string& tag, Side& side, int& fallen);
    // Units of the tag on the field that are still alive (the closing summary's count).
    static int living(World& world, const std::string& tag);
    Side knights_, enemies_, player_pieces_, enemy_pieces_;
};

}  // namespace cs
