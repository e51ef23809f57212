/*
 * Frame time is gathered until a decision is due; a decision may drop the bomb, draws up a group
 * if none is waiting, and sends the group once gold covers its cost. The plan outlives the
 * decision that made it, so a group too dear now is saved for unchanged until it is sent or the
 * strength changes. Orders go through the army command on the same object, which is also the
 * source of gold, unit types and bomb state.
 */
#include "game/versus/computer_opponent.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/game_manager_multiplayer.h"
#include "game/versus/versus_match.h"

namespace cs {

namespace {
const CharacterMultiplayer* unit_of(const troop& t) {
    const SceneObject* o = t.deployableTroops.get();
    return o ? o->get_component_in_children<CharacterMultiplayer>() : nullptr;
}

// The sizes are compared first because std::equal is given no end for b. The casts matter too:
// tolower is undefined for a negative char.
bool same_name(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string check_decisions(float think, int group, int bomb) {
    // Written as a negated test so that NaN, which fails every comparison, is refused as well.
    if (!(think > 0)) return "\"thinkInterval\" must be above 0";
    if (group < 1) return "\"groupSize\" must be at least 1";
    if (bomb < 1) return "\"bombMinTargets\" must be at least 1";
    return {};
}
}  // namespace

std::string ComputerOpponent::validate() const {
    if (std::string why = check_decisions(thinkInterval, groupSize, bombMinTargets); !why.empty()) return why;
    for (const ComputerStrength& s : strengths) {
        if (s.name.empty()) return "a strength needs a \"name\"";
        if (std::string why = check_decisions(s.thinkInterval, s.groupSize, s.bombMinTargets); !why.empty())
            return fmt::format("strength \"{}\": {}", s.name, why);
    }
    // An empty list makes the name meaningless, so it is checked only against a list that has
    // entries.
    if (!strength.empty() && !strengths.empty()) {
        bool known = std::any_of(strengths.begin(), strengths.end(),
                                 [&](const ComputerStrength& s) { return same_name(s.name, strength); });
        if (!known) return fmt::format("\"strength\" \"{}\" is none of its strengths", strength);
    }
    return {};
}

// Overwrites the component's own settings, so the values loaded from the scene are gone
// afterwards. With duplicate names the first entry wins.
bool ComputerOpponent::useStrength(const std::string& name) {
    for (const ComputerStrength& s : strengths)
        if (same_name(s.name, name)) {
            thinkInterval = s.thinkInterval;
            groupSize = s.groupSize;
            bombMinTargets = s.bombMinTargets;
            answers = s.answers;
            playing = s.name;
            // The waiting group was sized and chosen under the old settings.
            plan.clear();
            return true;
        }
    return false;
}

CharacterManagerMultiplayer* ComputerOpponent::command() const {
    return object().get_component<CharacterManagerMultiplayer>();
}

void ComputerOpponent::start() {
    if (!command()) Log::error("ComputerOpponent: no CharacterManagerMultiplayer beside it; it stays idle");
    sinceThought = 0;
    const std::string& chosen = VersusMatch::strength;
    // The menu's choice comes first, and an unknown one falls back to the scene's strength. If
    // that is empty or unknown too, the component's own settings stay in force.
    if (!chosen.empty() && useStrength(chosen)) return;
    if (!chosen.empty()) Log::errorf("ComputerOpponent: no strength \"{}\"; it plays at \"{}\"", chosen, strength);
    if (!strength.empty()) useStrength(strength);
}

void ComputerOpponent::update() {
    sinceThought += delta_time();
    if (sinceThought < thinkInterval) return;
    // Set to zero, not reduced by the interval: a long frame brings one decision, and the
    // overshoot is dropped.
    sinceThought = 0;
    think();
}

void ComputerOpponent::think() {
    CharacterManagerMultiplayer* cm = command();
    if (!cm || !cm->started() || GameManagerMultiplayer::battleEnded) return;
    if (cm->bombReady()) consider_bomb(*cm);
    if (plan.empty()) make_plan(*cm);
    if (!plan.empty() && cm->spendableGold() >= static_cast<float>(plan_cost(*cm))) send_group(*cm);
}

void ComputerOpponent::consider_bomb(CharacterManagerMultiplayer& cm) {
    // BombRange is taken as a diameter: a value of 10 counts units up to 5 away.
    const float reach = cm.BombRange * 0.5f;
    const std::vector<ObjectRef> enemies = world().find_all_with_tag(cm.enemyUnitTag());
    // The enemy unit with the most enemy units within the blast around it.
    int best = 0;
    Vec3 at;
    for (const ObjectRef& e : enemies) {
        // Each unit also counts itself at distance 0, so a lone enemy gives 1. On a tie the unit
        // found first stays the target.
        int n = 0;
        for (const ObjectRef& o : enemies) n += distance(o->position(), e->position()) <= reach;
        if (n > best) {
            best = n;
            at = e->position();
        }
    }
    // validate() demands a minimum of 1, so with no enemies best is 0 and the unset position is
    // not used.
    if (best < bombMinTargets) return;
    cm.bombAt(at);
    // The drop is counted only if the bomb is no longer ready, which shows that the order was
    // taken.
    if (!cm.bombReady()) ++bombsDropped;
}

// Unlike strength names, unit types must match exactly, including case. Returns -1 when no troop
// has the type.
int ComputerOpponent::type_index(const CharacterManagerMultiplayer& cm, const std::string& unit_type) const {
    for (size_t i = 0; i < cm.troops.size(); ++i)
        if (const CharacterMultiplayer* u = unit_of(cm.troops[i]); u && u->unitType == unit_type)
            return static_cast<int>(i);
    return -1;
}

int ComputerOpponent::plan_cost(const CharacterManagerMultiplayer& cm) const {
    int cost = 0;
    for (int i : plan) cost += cm.troops[static_cast<size_t>(i)].troopCosts;
    return cost;
}

void ComputerOpponent::make_plan(CharacterManagerMultiplayer& cm) {
    // What the other side fields, by kind; the most numerous kind that has an answer decides.
    std::map<std::string, int> faced;
    for (const ObjectRef& e : world().find_all_with_tag(cm.enemyUnitTag()))
        if (auto* c = e->get_component<CharacterMultiplayer>()) ++faced[c->unitType];
    int answer = -1, most = 0;
    for (const VersusCounter& k : counters) {
        auto it = faced.find(k.faced);
        if (!answers || it == faced.end() || it->second <= most) continue;
        // A kind whose answer this side cannot field leaves `most` alone, so a less numerous kind
        // can still decide. Equal numbers keep the earlier counter.
        if (int i = type_index(cm, k.answer); i >= 0) {
            answer = i;
            most = it->second;
        }
    }
    const int kinds = static_cast<int>(cm.troops.size());
    plan.clear();
    // With groupSize 5, 5 / 3 is 1, so members 0 to 3 answer and the last is random. With
    // groupSize 2 the division gives 0 and both answer.
    for (int m = 0; m < groupSize; ++m) {
        // Most of a group answers what is faced; the rest, and every member with nothing to
        // answer, is of a kind picked at random.
        bool answering = answer >= 0 && m < groupSize - groupSize / 3;
        plan.push_back(answering ? answer : world().random().range(0, kinds));
    }
    // A group must fit within the most gold the side can hold.
    while (plan.size() > 1 && static_cast<float>(plan_cost(cm)) > cm.maxGold) plan.pop_back();
    // True only when a single member is left that still costs more than maxGold. Keeping it would
    // block the side, as the group could never be paid for.
    if (static_cast<float>(plan_cost(cm)) > cm.maxGold) {
        int cheapest = 0;
        for (int i = 1; i < kinds; ++i)
            if (cm.troops[static_cast<size_t>(i)].troopCosts < cm.troops[static_cast<size_t>(cheapest)].troopCosts)
                cheapest = i;
        plan = {cheapest};
    }
}

void ComputerOpponent::send_group(CharacterManagerMultiplayer& cm) {
    const float side = object().position().x < 0 ? -1.0f : 1.0f;
    // Defend where enemy units have crossed onto this half; otherwise pick a lane.
    float lane_z = 0;
    int crossed = 0;
    for (const ObjectRef& e : world().find_all_with_tag(cm.enemyUnitTag()))
        if (e->position().x * side > 0) {
            // A positive product means that the enemy's x has the same sign as this side's, so it
            // stands on this half. The sum becomes a mean below.
            lane_z += e->position().z;
            ++crossed;
        }
    lane_z = crossed ? lane_z / static_cast<float>(crossed) : world().random().range(-laneWidth, laneWidth);
    // Four members at spread 2 give 3, so they stand at -3, -1, 1 and 3 around the lane. With
    // laneWidth 10 the centre is then held within 7 of the axis. A group wider than the lane gets
    // a limit of 0 and is centred, its outer members beyond laneWidth.
    const float half_group = groupSpread * static_cast<float>(plan.size() - 1) * 0.5f;
    const float lim = std::max(0.0f, laneWidth - half_group);
    lane_z = std::clamp(lane_z, -lim, lim);

    int sent = 0;
    for (size_t m = 0; m < plan.size(); ++m) {
        Vec3 at{side * deployDistance, 0, lane_z - half_group + groupSpread * static_cast<float>(m)};
        // A fall in spendable gold around the order is the sign that this member was accepted.
        const float before = cm.spendableGold();
        cm.selectUnit(plan[m]);
        cm.deployAt(at);
        sent += cm.spendableGold() < before;  // spent, or sent to the game that runs the battle
    }
    if (sent > 0) ++groupsSent;
    // Cleared even if some or all orders were refused: those members are not tried again, and the
    // next decision plans afresh.
    plan.clear();
}

}  // namespace cs
