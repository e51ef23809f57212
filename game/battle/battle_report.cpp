#include "game/battle/battle_report.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "game/battle/castle.h"
#include "game/battle/character.h"

namespace cs {

void BattleReport::count(World& world, const std::string& tag, Side& side, int& seen, int& lost, int& alive) {
    std::set<uint64_t> now;
    alive = 0;
    for (const ObjectRef& o : world.find_all_with_tag(tag)) {
        now.insert(o->serial());
        // A fallen unit keeps its tag while it lies on the field; only the living count.
        auto* c = o->get_component<Character>();
        if (!c || c->lives > 0) ++alive;
        if (!side.alive.count(o->serial())) ++seen;
    }
    for (uint64_t s : side.alive)
        if (!now.count(s)) ++lost;
    side.alive = std::move(now);
}

float BattleReport::strength(World& world, const std::string& tag, Side& side, int& fallen) {
    float total = 0;
    std::set<uint64_t> now;
    for (const ObjectRef& o : world.find_all_with_tag(tag)) {
        auto* c = o->get_component<Castle>();
        if (!c) continue;
        now.insert(o->serial());
        if (c->lives > 0) total += c->lives;
    }
    for (uint64_t s : side.alive)
        if (!now.count(s)) ++fallen;
    side.alive = std::move(now);
    return total;
}

void BattleReport::late_update() {
    count(world(), "Knight", knights_, knightsSeen, knightsLost, knightsAlive);
    count(world(), "Enemy", enemies_, enemiesSeen, enemiesLost, enemiesAlive);
    playerStrength = strength(world(), "Player Castle", player_pieces_, playerPiecesFallen);
    enemyStrength = strength(world(), "Enemy Castle", enemy_pieces_, enemyPiecesFallen);
}

void BattleReport::summarize(std::vector<std::string>& lines) const {
    lines.push_back(fmt::format("player units: {} alive on the field, {} in all, {} lost", knightsAlive, knightsSeen, knightsLost));
    lines.push_back(fmt::format("enemy units: {} alive on the field, {} in all, {} lost", enemiesAlive, enemiesSeen, enemiesLost));
    lines.push_back(fmt::format("player castle: strength {:.0f}, {} pieces fallen", playerStrength, playerPiecesFallen));
    lines.push_back(fmt::format("enemy castle: strength {:.0f}, {} pieces fallen", enemyStrength, enemyPiecesFallen));
}

}  // namespace cs
