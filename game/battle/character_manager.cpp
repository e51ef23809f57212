/*
 * Runs the player's side of a battle: it keeps the purse, turns presses on the field into units or
 * bomb blasts, and answers the questions the shared command core asks through overrides. awake
 * publishes the shared Instance and the move marker; start then finds the interface objects, fills
 * the purse and raises OnInstance. From there update drives each frame in a fixed order, and a
 * press comes back through handle_press to deploy or to the bomb. Within this code deploy takes
 * gold out and AddGold puts it in, and both use the same short-lived label to show the amount.
 */
#include "game/shared/unit_card.h"
#include "game/battle/character_manager.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/ui/widgets.h"
#include "game/battle/character.h"
#include "game/battle/floating_notice.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr double kGoldNoticeSeconds = 0.7;
}  // namespace

Ref<CharacterManager> CharacterManager::Instance;
Notice<> CharacterManager::OnInstance;
ObjectRef CharacterManager::target;
Vec3 CharacterManager::clickedPos;

// Returns the first problem found, or an empty string when the settings are usable. Entries are
// counted from 0, so a second unit type without a template is reported as troops[1].
std::string CharacterManager::validate() const {
    if (troops.empty()) return "\"troops\" must name at least one unit type";
    for (size_t i = 0; i < troops.size(); ++i)
        if (!troops[i].deployableTroops) return fmt::format("troops[{}] has no unit template", i);
    if (!button) return "\"button\" must name the unit button template";
    return {};
}

// The marker and the modes are passed as addresses, not copies, so a later change to target is
// seen through the returned Flags without asking again.
ArmyCommandCore::Flags CharacterManager::flags() const {
    return {"Mobile", &selectionMode, &ControlsFlags::deployMode, &ControlsFlags::selectionModeMove,
            &ControlsFlags::camEnabled, &target};
}

void CharacterManager::awake() {
    characterParent = world().create("Characters")->ref();
    selectButton = world().find("Character selection button");
    target = world().find("target");
    // The marker is hidden only after its reference is stored; later code can show it through
    // target without another search by name.
    if (SceneObject* t = target.get()) t->set_active(false);
    Instance = Ref<CharacterManager>(object_ref(), this);
}

// A missing object is logged and yields an empty reference instead of stopping the battle, so code
// that uses the result has to test it first. With hide set, the object is found first and switched
// off afterwards.
ObjectRef CharacterManager::find_part(const std::string& name, bool hide) {
    ObjectRef r = world().find(name);
    if (!r) Log::errorf("CharacterManager: no scene object \"{}\"", name);
    else if (hide) r->set_active(false);
    return r;
}

// Only cursorTexture1 has its own point; every other image name, known or not, falls back to
// cursorHotSpot.
Vec2 CharacterManager::hot_spot(const std::string& image) const {
    return image == cursorTexture1 ? cursorHotSpot1 : cursorHotSpot;
}

void CharacterManager::start() {
    set_cursor(cursorTexture);
    characterList = find_part("Character buttons", false);
    // The buttons are built under the "Character buttons" object, so characterList is looked up
    // before this call.
    addCharacterButtons();
    gold = startGold;
    goldText = find_part("gold text", false);
    addedGoldText = find_part("added gold text", true);
    goldWarning = find_part("gold warning", true);
    // The hint is optional content: a battle without it simply shows none.
    deployHint = world().find("deploy hint");
    if (SceneObject* h = deployHint.get()) h->set_active(false);
    bombLoadingBar = find_part("Loading bar", false);
    bombButton = find_part("Bomb button", false);
    bombRange = find_part("Bomb range", true);
    isPlacingBomb = false;
    // Raised last, so that listeners find the purse filled and the interface references already
    // looked up.
    OnInstance.raise();
}

void CharacterManager::addCharacterButtons() { build_unit_buttons(); }

// Fills in whichever of the three texts the button has: price label, card and stats panel. Each
// part is optional and is skipped when a child, label, template or Character is absent. The
// figures are read from the template, not from units in the field, and i must be a valid index
// into troops.
void CharacterManager::label_button(SceneObject& b, size_t i) {
    if (auto* label = b.get_component_in_children<UiLabel>()) label->text = fmt::format("{} $", troops[i].troopCosts);
    // The card over the button: price, damage and lives from the unit's template.
    if (SceneObject* card = b.child("Card"))
        if (auto* text = card->get_component<UiLabel>())
            if (const SceneObject* unit = troops[i].deployableTroops.get())
                if (const auto* c = unit->get_component<Character>())
                    text->text = unit_card_text(troops[i].troopCosts, c->damage, c->lives);
    // The stats panel: the unit's name, hit points, damage and range, from its template.
    if (SceneObject* stats = b.child("Stats"); stats && stats->child("Stats text"))
        if (auto* text = stats->child("Stats text")->get_component<UiLabel>())
            if (const SceneObject* unit = troops[i].deployableTroops.get())
                if (const auto* c = unit->get_component<Character>())
                    text->text = fmt::format("{}\nHP {:.0f}   damage {:.0f}/s\nrange {:.0f}", unit->name(), c->lives,
                                             c->damage, c->minAttackDistance);
}

// The order matters. The chosen unit is checked before the pointer is read, because a press can
// lead to deploy, which uses chosen() without a test of its own. The purse is shown before input
// is taken, so gold spent in this frame reaches the counter in the next one. The buttons are
// tinted last, after any spending.
void CharacterManager::update() {
    load_bomb();
    show_gold(std::to_string(gold));
    keep_chosen_unit_valid();
    take_pointer();
    read_knights();
    take_keys();
    tint_unit_buttons();
}

// The list is the tag's shown objects, which change only with the tag's version: a battle of
// thousands of units need not visit each one every frame to list them.
void CharacterManager::read_knights() {
    // The tag is looked up by name only until the first successful read; from then on
    // knights_read_ skips the search and the stored knight_tag_ is used.
    if (!knights_read_ && !world().named_tag("Knight", knight_tag_)) {
        knights.clear();  // no such tag yet: no units
        return;
    }
    const uint64_t version = world().tag_version(knight_tag_);
    // The version alone is not enough: a tag whose version is 0 would match the initial
    // knights_version_ and the list would never be filled. knights_read_ forces the first read.
    if (knights_read_ && version == knights_version_) return;
    knights = world().find_all_with_tag("Knight");
    knights_read_ = true;
    knights_version_ = version;
}

// Needs a hit that names an object, since its tag is read at once. The bomb step runs whether or
// not a unit was placed, and both steps are given the same modes.
void CharacterManager::handle_press(const RayHit& hit, const PressModes& modes) {
    Log::info("hit to " + hit.object->tag());
    if (press_may_deploy(hit, modes)) deploy(hit);
    press_bomb(hit, modes);
}

// Expects press_may_deploy to have agreed already; neither the price nor the place is checked
// again here. With 100 gold and a unit costing 30, the purse drops to 70, deployed rises by one
// and the label reads −30. goldEarned is left alone, as it counts income only.
void CharacterManager::deploy(const RayHit& hit) {
    Log::info("Hit Ground");
    const Troop& unit_type = chosen();
    SceneObject* unit = world().spawn(unit_type.deployableTroops.object, hit.point,
                                      unit_type.deployableTroops.get()->local_rotation());
    // The optional effect is turned to the surface normal at the hit point, so on a slope it
    // follows the ground, while the unit itself keeps its template's rotation.
    if (newUnitEffect) world().spawn(newUnitEffect.object, hit.point, Quat::look_rotation(hit.normal));
    if (unit && characterParent) unit->set_parent(characterParent.get(), true);
    gold -= unit_type.troopCosts;
    ++deployed;
    // Spent gold shows with a minus sign (U+2212), as earned gold shows with "+".
    if (SceneObject* t = addedGoldText.get())
        if (auto* label = t->get_component_in_children<UiLabel>()) label->text = fmt::format("−{}", unit_type.troopCosts);
    start_routine(AddedGoldText(-unit_type.troopCosts));
    world().service<Audio>().play(sounds::kDeploy);
}

// Only enemy units are hit; the player's units and the castles are spared.
void CharacterManager::detonate(Vec3 point) {
    blast(point, "Enemy");
    spend_bomb();
}

// Sets the lives to zero and leaves the object in the world; nothing is destroyed here. An object
// without a Character is unaffected.
void CharacterManager::kill(SceneObject& unit) const {
    if (auto* c = unit.get_component<Character>()) c->lives = 0;
}

// The mark is kept on the unit's own Character, which is why this can be const: the manager itself
// does not change.
void CharacterManager::mark_selected(SceneObject& unit, bool on) const {
    if (auto* c = unit.get_component<Character>()) c->selected = on;
}

void CharacterManager::on_gui() { draw_selection_box(); }

void CharacterManager::selectCharacters() { toggle_selection(); }

namespace {
// The purse and its tally stop at the ends of the int range instead of wrapping round.
int saturating_add(int a, int b) {
    // Widened before adding, so the sum itself cannot overflow: 2147483647 + 5 becomes 2147483652
    // and is then clamped back to 2147483647.
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// Without a rewardNotice template nothing is shown; the gold itself is added separately by
// AddGold.
void CharacterManager::ShowReward(Vec3 where, int qty) {
    if (rewardNotice) FloatingNotice::show(world(), *rewardNotice.get(), "Canvas", where, fmt::format("+{}", qty));
}

// Raises the purse and the tally together. With 50 in the purse and 20 earned so far, a reward of
// 30 gives 80 and 50; later spending lowers only the purse.
void CharacterManager::AddGold(int qty) {
    gold = saturating_add(gold, qty);
    goldEarned = saturating_add(goldEarned, qty);
    world().service<Audio>().play(sounds::kGold);
    if (SceneObject* t = addedGoldText.get())
        if (auto* label = t->get_component_in_children<UiLabel>()) label->text = fmt::format("+{}", qty);
    start_routine(AddedGoldText(qty));
}

// The amount is ignored: callers write the label's text first, and this routine only shows the
// object and hides it again.
Routine CharacterManager::AddedGoldText(int) {
    if (SceneObject* t = addedGoldText.get()) t->set_active(true);
    co_await wait(kGoldNoticeSeconds);
    // The reference is resolved again after the wait, because the label may have been removed in
    // the meantime and the earlier pointer would then dangle.
    if (SceneObject* t = addedGoldText.get()) t->set_active(false);
}

void CharacterManager::summarize(std::vector<std::string>& lines) const {
    lines.push_back(fmt::format("gold: {} (earned {}, {} unit(s) deployed)", gold, goldEarned, deployed));
}

}  // namespace cs
