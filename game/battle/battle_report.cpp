/*
 * Once a frame it compares the shown objects of four tags with the set of serials kept from the
 * previous look, and turns the differences into running totals of arrivals and losses. Units go
 * through count(), castle pieces through strength(), each side with its own Side. The closing
 * summary prints those totals but works out living units and castle strengths afresh.
 */
#include "game/battle/battle_report.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/battle/castle.h"
#include "game/battle/character.h"

namespace cs {

// With serials {1, 2} kept and {2, 3} found, seen and lost each rise by one. A unit that leaves
// the tag's list and returns is counted again in both.
void BattleReport::count(World& world, const std::string& tag, Side& side, int& seen, int& lost) {
    // Nobody came or went since the last count.
    const uint64_t version = world.tag_version(world.tag_id(tag));
    if (version == side.version) return;
    side.version = version;
    std::set<uint64_t> now;
    for (const ObjectRef& o : world.find_all_with_tag(tag)) {
        now.insert(o->serial());
        if (!side.alive.count(o->serial())) ++seen;
    }
    for (uint64_t s : side.alive)
        if (!now.count(s)) ++lost;
    side.alive = std::move(now);
}

// Runs in full each frame, since blows drain a piece's hit points without changing the tag's
// members. Tagged objects without a Castle are not tracked as pieces.
float BattleReport::strength(World& world, const std::string& tag, Side& side, int& fallen) {
    std::set<uint64_t> now;
    for (const ObjectRef& o : world.find_all_with_tag(tag))
        if (o->get_component<Castle>()) now.insert(o->serial());
    for (uint64_t s : side.alive)
        if (!now.count(s)) ++fallen;
    side.alive = std::move(now);
    return castle_strength(world, tag);
}

void BattleReport::late_update() {
    count(world(), "Knight", knights_, knightsSeen, knightsLost);
    count(world(), "Enemy", enemies_, enemiesSeen, enemiesLost);
    playerStrength = strength(world(), "Player Castle", player_pieces_, playerPiecesFallen);
    enemyStrength = strength(world(), "Enemy Castle", enemy_pieces_, enemyPiecesFallen);
}

int BattleReport::living(World& world, const std::string& tag) {
    // A fallen unit keeps its tag while it lies on the field; only the living count.
    int n = 0;
    for (const ObjectRef& o : world.find_all_with_tag(tag)) {
        auto* c = o->get_component<Character>();
        // An object with the tag but no Character counts as living.
        if (!c || c->lives > 0) ++n;
    }
    return n;
}

void BattleReport::summarize(std::vector<std::string>& lines) const {
    lines.push_back(fmt::format("player units: {} alive on the field, {} in all, {} lost", living(world(), "Knight"),
                                knightsSeen, knightsLost));
    lines.push_back(fmt::format("enemy units: {} alive on the field, {} in all, {} lost", living(world(), "Enemy"),
                                enemiesSeen, enemiesLost));
    // The strengths as they stand now, as the battle manager's line and the battle screen give them.
    lines.push_back(fmt::format("player castle: strength {}, {} pieces fallen",
                                strength_text(castle_strength(world(), "Player Castle")), playerPiecesFallen));
    lines.push_back(fmt::format("enemy castle: strength {}, {} pieces fallen",
                                strength_text(castle_strength(world(), "Enemy Castle")), enemyPiecesFallen));
}

}  // namespace cs
