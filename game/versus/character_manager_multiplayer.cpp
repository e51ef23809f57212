/*
 * Runs the army command of one side in a two-player battle: its purse, its deployments, its bomb
 * and its kill notices. Pointer presses and orders given by point both end in the same press
 * handler, which deploys a unit, shows a warning or passes the press to the bomb. The host's
 * command spawns and blasts directly as player 1. The other command does so as player 2, or sends
 * the order over the link when that link is remote. The selection flag and the move marker are
 * static, so both commands of a battle share them.
 */
#include "game/shared/unit_card.h"
#include "game/versus/character_manager_multiplayer.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "game/levels/side_colours.h"
#include "game/shared/sounds.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/mobile_multiplayer.h"
#include "game/versus/versus_link.h"
#include "game/versus/versus_side.h"

namespace cs {

namespace {
constexpr double kWrongHalfWarningSeconds = 1.0;
constexpr float kFirstRefillDelay = 1.0f;
constexpr float kHalfStrip = 2.0f;          // |x| up to this belongs to neither half
constexpr float kGroundProbeHeight = 500;   // orders by point look down on the ground from here
constexpr Color kPendingTint{1, 0.85f, 0.35f, 1};  // an order of this type waits for its answer

// Without an active link the answer is false, and orders are carried out and paid for here.
bool orders_run_elsewhere() {
    const VersusLink* link = VersusLink::active;
    return link && link->remote();
}
constexpr Color kPlayer1Color{1, 0, 0, 1};
constexpr Color kPlayer2Color{0, 0, 1, 1};

// The search includes the children, so a unit's behaviour may sit below the root of its template.
CharacterMultiplayer* unit_behaviour(const SceneObject& o) {
    return o.get_component_in_children<CharacterMultiplayer>();
}

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

bool CharacterManagerMultiplayer::selectionMode = false;
ObjectRef CharacterManagerMultiplayer::target;

// Later code relies on these checks: deploying dereferences the unit templates, maxGold divides
// the gold for the bar, and addGoldTime is the interval of the repeated refill.
std::string CharacterManagerMultiplayer::validate() const {
    if (troops.empty()) return "\"troops\" must name at least one unit type";
    for (size_t i = 0; i < troops.size(); ++i) {
        if (!troops[i].deployableTroops) return fmt::format("troops[{}] has no unit template", i);
        if (!unit_behaviour(*troops[i].deployableTroops.get()))
            return fmt::format("troops[{}]: the unit template carries no CharacterMultiplayer", i);
    }
    if (!button) return "\"button\" must name the unit button template";
    if (!(addGoldTime > 0)) return "\"addGoldTime\" must be above 0";
    if (!(maxGold > 0)) return "\"maxGold\" must be above 0";
    return {};
}

// A missing part is logged and comes back as an empty reference, so users of the result must test
// it before use.
ObjectRef CharacterManagerMultiplayer::part(const std::string& name, bool hide) {
    ObjectRef r = find_side_part(world(), hud, name);
    if (!r) Log::errorf("CharacterManagerMultiplayer: no scene object \"{}\"", name);
    else if (hide) r->set_active(false);
    return r;
}

ArmyCommandCore::Flags CharacterManagerMultiplayer::flags() const {
    // The values fill the fields of Flags by position, so their order must match the struct. They
    // are addresses, so the shared core and the on-screen controls work on the same variables.
    return {"Mobile multiplayer", &selectionMode, &MobileMultiplayer::deployMode, &MobileMultiplayer::selectionModeMove,
            &MobileMultiplayer::camEnabled, &target};
}

bool CharacterManagerMultiplayer::in_play() const {
    if (SceneObject* side = side_in_play(world())) return side == &object();
    // No camera in use: the first army command takes the device's input.
    return world().find_first<CharacterManagerMultiplayer>() == this;
}

// Unlike the member function of the same name, this gives nullptr when no side is in play and does
// not fall back to the first command.
CharacterManagerMultiplayer* CharacterManagerMultiplayer::in_play(World& world) {
    SceneObject* side = side_in_play(world);
    return side ? side->get_component<CharacterManagerMultiplayer>() : nullptr;
}

void CharacterManagerMultiplayer::start() {
    killList = part("Kills list", false);
    selectButton = part("Character selection button", false);
    // Both sides take the one marker; the first to start has hidden it already.
    target = find_including_hidden(world(), "target");
    if (SceneObject* t = target.get()) t->set_active(false);
    if (in_play()) set_cursor(cursorTexture);
    characterList = part("Character buttons", false);
    // The buttons are built under characterList, so that part must have been looked up before this
    // call.
    build_unit_buttons();
    goldWarning = part("gold warning", true);
    // The hint is optional content: a side without it simply shows none.
    deployHint = find_side_part(world(), hud, "deploy hint");
    if (SceneObject* h = deployHint.get()) h->set_active(false);
    // The first refill comes after 1 second, the following ones every addGoldTime seconds.
    invoke("AddGold", kFirstRefillDelay, addGoldTime);
    bombLoadingBar = part("Loading bar", false);
    bombButton = part("Bomb button", false);
    bombRange = part("Bomb range", true);
    isPlacingBomb = false;
    goldBar = part("Gold bar", false);
    goldText = part("Gold text", false);
    deployWarning1 = part("Unit deploy warning 1", true);
    deployWarning2 = part("Unit deploy warning 2", true);
    if (auto* b = component_on<UiButton>(bombButton)) b->add_click_handler([this] { placeBomb(); });
    if (auto* b = component_on<UiButton>(selectButton)) b->add_click_handler([this] { selectCharacters(); });
    // Starting from the present gold keeps a purse that is already full at the start from ringing
    // in the first frame.
    gold_before_ = gold;
}

void CharacterManagerMultiplayer::label_button(SceneObject& b, size_t i) {
    if (auto* label = b.get_component_in_children<UiLabel>()) {
        // validate() made sure that every unit template carries its unit behaviour.
        const SceneObject* unit = troops[i].deployableTroops.get();
        if (const CharacterMultiplayer* u = unit ? unit_behaviour(*unit) : nullptr)
            label->text = unit_card_text(troops[i].troopCosts, u->damage, u->lives);
    }
}

// For a command at x = -20, a hit at -5 is on its own half, while hits at -1 and 5 are not. The
// side is told by the sign of the command's own x, so a command at exactly 0 owns no half.
bool CharacterManagerMultiplayer::on_own_half(float hit_x) const {
    if (!ownHalfOnly) return true;
    float x = object().position().x;
    return (x < 0 && hit_x < -kHalfStrip) || (x > 0 && hit_x > kHalfStrip);
}

void CharacterManagerMultiplayer::update() {
    load_bomb();
    // This must come before the pointer is read, because a press indexes troops with selectedUnit
    // without a check of its own.
    keep_chosen_unit_valid();
    if (in_play()) {
        take_pointer();
        allies = world().find_all_with_tag(unitTag());
        take_keys();
    } else {
        // The side not in play takes no input from the device, but its list of units still has to
        // stay current.
        allies = world().find_all_with_tag(unitTag());
    }

    if (auto* bar = component_on<UiImage>(goldBar)) bar->set_fill_amount(gold / maxGold);
    show_gold(fmt::format("{}", gold));
    tint_unit_buttons();
    // This runs after tint_unit_buttons so that the waiting colour has the last word. pending_ is
    // empty until the first order is noted, so both sizes bound the loop.
    for (size_t i = 0; i < troops.size() && i < pending_.size(); ++i)
        if (pending_[i] > 0)
            if (auto* image = component_on<UiImage>(troops[i].button.object())) image->color = kPendingTint;
    // The purse filling up rings once for the player of this side: gold beyond it is lost.
    if (gold >= maxGold && gold_before_ < maxGold && in_play()) world().service<Audio>().play(sounds::kGold);
    // Stored after the test, so only the crossing rings: with maxGold at 100, going from 95 to 100
    // sounds once, and staying at 100 is silent.
    gold_before_ = gold;
}

// A press that may deploy and falls on the own half spawns the chosen unit and ends there.
// Otherwise it may start a wrong-half warning, and it always goes on to the bomb's part.
void CharacterManagerMultiplayer::handle_press(const RayHit& hit, const PressModes& m) {
    const float x = object().position().x;
    const float h = hit.point.x;
    const bool gate = press_may_deploy(hit, m);
    if (gate && on_own_half(h)) {
        deploy(hit.point);
        // Where another game runs the battle, it takes the gold, and its answer tells.
        if (!orders_run_elsewhere()) gold -= static_cast<float>(chosen().troopCosts);
        return;  // the bomb cannot be aiming here: the gate needs it off
    }
    // The number names the half that was pressed, not the player: a command at x = -20 pressed at
    // x = 5 shows warning 2. A press inside the middle strip warns in the same way.
    if (gate && ownHalfOnly && x < 0 && h > -kHalfStrip) start_routine(deployWrongSideWarning(2));
    else if (gate && ownHalfOnly && x > 0 && h < kHalfStrip) start_routine(deployWrongSideWarning(1));
    press_bomb(hit, m);
}

void CharacterManagerMultiplayer::deploy(Vec3 p) {
    // An order that is sent away is not counted here, since it may still be refused.
    if (!orders_run_elsewhere()) ++deployed;
    if (!host) {
        CmdSpawnUnit(p, selectedUnit);
        return;
    }
    const troop& chosen = troops[static_cast<size_t>(selectedUnit)];
    SceneObject* unit = world().spawn(chosen.deployableTroops.object, p, chosen.deployableTroops.get()->local_rotation());
    // The new unit gets its side only here: its own tag, the tags it attacks and its bar colour.
    // The strings must match those used for blasts and kill counts exactly.
    RpcAddTags(*unit, "Player 1 unit", "Player 2 unit", "Player 2 castle", kPlayer1Color);
    if (newUnitEffect) world().spawn(newUnitEffect.object, p, Quat::identity());
    world().service<Audio>().play(sounds::kDeploy);
    if (VersusLink* link = VersusLink::active) link->effect(VersusLink::Effect::new_unit, 1, selectedUnit, p);
}

// Spawns for player 2, mirroring the tags of the host's branch in deploy. With a remote link it
// only sends the order and spawns nothing here.
void CharacterManagerMultiplayer::CmdSpawnUnit(Vec3 position, int unit) {
    VersusLink* link = VersusLink::active;
    if (link && link->remote()) {
        link->send_deploy(position, unit);  // the host spawns it
        return;
    }
    // The index comes from the caller, not from the checked selectedUnit, so one out of range is
    // logged and dropped before troops is read.
    if (unit < 0 || static_cast<size_t>(unit) >= troops.size()) {
        Log::errorf("CharacterManagerMultiplayer: no unit type {} to spawn", unit);
        return;
    }
    const troop& chosen = troops[static_cast<size_t>(unit)];
    SceneObject* u = world().spawn(chosen.deployableTroops.object, position, chosen.deployableTroops.get()->local_rotation());
    RpcAddTags(*u, "Player 2 unit", "Player 1 unit", "Player 1 castle", kPlayer2Color);
    if (newUnitEffect) world().spawn(newUnitEffect.object, position, Quat::identity());
    world().service<Audio>().play(sounds::kDeploy);
    if (link) link->effect(VersusLink::Effect::new_unit, 2, unit, position);
}

void CharacterManagerMultiplayer::RpcAddTags(SceneObject& newTroop, const std::string& tag,
                                             const std::string& attackTag, const std::string& attackCastleTag,
                                             Color color) {
    // The tag is set before the behaviour is looked up, so it holds even for a unit without one.
    newTroop.set_tag(tag);
    CharacterMultiplayer* c = unit_behaviour(newTroop);
    if (!c) return;
    c->attackTag = attackTag;
    c->attackCastleTag = attackCastleTag;
    if (auto* fill = component_on<UiImage>(c->healthBarFill)) fill->color = SideColours::shade(world(), color);
}

void CharacterManagerMultiplayer::detonate(Vec3 p) {
    if (host) {
        if (VersusLink* link = VersusLink::active) link->effect(VersusLink::Effect::explosion, 1, 0, p);
        blast(p, "Player 2 unit");
    } else {
        CmdSpawnExplosion(p);
    }
    // This runs on each path, so the load is spent at once even when the bomb was only sent over
    // the link.
    spend_bomb();
}

void CharacterManagerMultiplayer::CmdSpawnExplosion(Vec3 position) {
    VersusLink* link = VersusLink::active;
    if (link && link->remote()) {
        link->send_bomb(position);  // the host drops it
        return;
    }
    // The effect carries the side that dropped the bomb, 2, while the blast below takes the tag of
    // the units it is to kill, those of player 1.
    if (link) link->effect(VersusLink::Effect::explosion, 2, 0, position);
    blast(position, "Player 1 unit");
}

void CharacterManagerMultiplayer::kill(SceneObject& unit) const {
    // The unit is not destroyed here; its lives are only set to 0.
    if (auto* c = unit.get_component<CharacterMultiplayer>()) c->lives = 0;
}

void CharacterManagerMultiplayer::mark_selected(SceneObject& unit, bool on) const {
    if (auto* c = unit.get_component<CharacterMultiplayer>()) c->selected = on;
}

GuiStyle CharacterManagerMultiplayer::box_style() const { return SideColours::shade(world(), rectangleStyle); }

void CharacterManagerMultiplayer::on_gui() { draw_selection_box(); }

void CharacterManagerMultiplayer::selectCharacters() {
    toggle_selection();
    // The modes are sent after the toggle, so the message follows the change, and only by the side
    // in play on a remote link.
    if (VersusLink* link = VersusLink::active; link && link->remote() && in_play()) link->send_modes();
}

// Notes an order that has been sent but not answered. Two orders of a type costing 50 give a
// pendingOrders of 2 and a pendingGold of 100, while gold itself is left alone.
void CharacterManagerMultiplayer::orderPending(int unit) {
    if (unit < 0 || static_cast<size_t>(unit) >= troops.size()) return;
    // Resizing keeps the counts already there and starts new entries at 0.
    pending_.resize(troops.size());
    ++pending_[static_cast<size_t>(unit)];
    ++pendingOrders;
    pendingGold += static_cast<float>(troops[static_cast<size_t>(unit)].troopCosts);
}

void CharacterManagerMultiplayer::orderAnswered(int unit, bool done, bool noGold) {
    // An answer without a waiting order is ignored, for instance one arriving after
    // forgetPendingOrders has set the counts to 0. This keeps the totals from falling below what
    // is waiting.
    if (unit < 0 || static_cast<size_t>(unit) >= pending_.size() || pending_[static_cast<size_t>(unit)] == 0) return;
    --pending_[static_cast<size_t>(unit)];
    --pendingOrders;
    pendingGold = std::max(0.0f, pendingGold - static_cast<float>(troops[static_cast<size_t>(unit)].troopCosts));
    // Only a refusal for lack of gold shows a warning; other refusals just end the wait.
    if (!done && noGold) start_routine(GoldWarning());
}

void CharacterManagerMultiplayer::forgetPendingOrders() {
    pending_.assign(troops.size(), 0);
    pendingOrders = 0;
    pendingGold = 0;
}

void CharacterManagerMultiplayer::AddGold() {
    const float add = static_cast<float>(addGold);
    // The refill is cut to what still fits: 95 plus 10 with a maximum of 100 gives 100. Gold that
    // is already above the maximum is brought down to it.
    if (gold + add > maxGold) gold = gold + (maxGold - gold);
    else gold += add;
}

Routine CharacterManagerMultiplayer::deployWrongSideWarning(int half) {
    // A number other than 1 or 2 passes an empty reference, so it names no warning.
    return show_for(half == 1 ? deployWarning1 : half == 2 ? deployWarning2 : ObjectRef(), kWrongHalfWarningSeconds,
                    false);
}

void CharacterManagerMultiplayer::enemyUnitKilled(const std::string& tag, const std::string& unitType) {
    RpcEnemyUnitKilled(tag, unitType);
}

void CharacterManagerMultiplayer::CmdEnemyUnitKilled(const std::string& tag, const std::string& unitType) {
    RpcEnemyUnitKilled(tag, unitType);
}

// The tag is that of the unit that died, so the kill goes to the other player. Both totals are
// kept on this command, but the notice appears only if its own side made the kill: a dead "Player
// 2 unit" raises player1kills and is announced on the host's command. Other tags change nothing.
void CharacterManagerMultiplayer::RpcEnemyUnitKilled(const std::string& tag, const std::string& unitType) {
    if (tag == "Player 1 unit") {
        if (!host) enemyKilled(unitType);
        player2kills += 1;
    } else if (tag == "Player 2 unit") {
        if (host) enemyKilled(unitType);
        player1kills += 1;
    }
}

void CharacterManagerMultiplayer::enemyKilled(const std::string& unitType) {
    SceneObject* list = killList.get();
    if (!killLabel || !list) return;
    const SceneObject* tmpl = killLabel.get();
    // Notices stack downwards under the list; each new one goes below those still shown.
    const float below = killLabelSpacing * static_cast<float>(list->children().size());
    SceneObject* n = world().spawn(*tmpl, tmpl->local_position(), tmpl->local_rotation());
    // The notice joins the list only after the children were counted, so it does not count itself:
    // with two shown and a spacing of 30, the third is lowered by 60.
    n->set_parent(list, false);
    if (auto* layout = n->get_component<UiLayout>()) layout->offset.y -= below;
    if (auto* label = n->get_component_in_children<UiLabel>()) label->text = "ENEMY " + upper(unitType) + " KILLED";
}

// Only x and z of the point matter. The ray goes straight down, so the hit is at whatever collider
// it meets first, with that surface's height.
bool CharacterManagerMultiplayer::ground_below(Vec3 point, RayHit& hit) {
    Vec3 from{point.x, kGroundProbeHeight, point.z};
    return world().service<Physics>().raycast(from, {0, -1, 0}, hit) && hit.object;
}

void CharacterManagerMultiplayer::deployAt(Vec3 point) {
    RayHit hit;
    if (!ground_below(point, hit)) return;
    // Aiming would block the deployment, so it is ended first. The unit deployed is the one in
    // selectedUnit, which the caller must have set to a valid index.
    isPlacingBomb = false;
    handle_press(hit, PressModes{});
}

void CharacterManagerMultiplayer::bombAt(Vec3 point) {
    if (!bombReady()) return;  // the bomb button is not clickable before a full load
    RayHit hit;
    if (!ground_below(point, hit)) return;
    // Aiming starts only once a surface is found, so an order that misses does not leave the bomb
    // in aim. It has to start before the press, which is then read as the drop.
    placeBomb();
    handle_press(hit, PressModes{});
}

// Ends what a pointer had begun, the selection box, its drag and the bomb's aim, so that none of
// it stays on with no release to finish it.
void CharacterManagerMultiplayer::release_local_input() {
    visible = false;
    isDown = false;
    bombTouchAim = false;
    if (isPlacingBomb) cancel_aim();
}

void CharacterManagerMultiplayer::summarize(std::vector<std::string>& lines) const {
    // The side's own kills come first: with 3 for player 1 and 1 for player 2, the host's line
    // ends in "3 : 1" and the other's in "1 : 3".
    lines.push_back(fmt::format("{}: gold {}, {} unit(s) deployed, kills {} : {}", host ? "Player 1" : "Player 2",
                                gold, deployed, host ? player1kills : player2kills,
                                host ? player2kills : player1kills));
}

}  // namespace cs
