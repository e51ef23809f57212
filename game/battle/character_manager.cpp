#include "game/battle/character_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/picking/screen_ray.h"
#include "engine/view/camera.h"
#include "engine/view/lights.h"
#include "engine/view/mesh.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"
#include "game/battle/character.h"
#include "game/battle/floating_notice.h"
#include "game/shared/battle_state.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr double kGoldNoticeSeconds = 0.7;
constexpr double kGoldWarningSeconds = 2.0;
constexpr float kBombIndicatorHeight = 75;
constexpr Color kLoadingTint{1, 0, 0, 1};
constexpr Color kLoadedTint{0, 1, 1, 1};
constexpr Color kActiveTint{1, 0, 0, 1};
constexpr Color kAffordableTint{1, 1, 1, 1};
constexpr Color kTooDearTint{0.7f, 0.7f, 0.7f, 1};

template <class T>
T* component_on(const ObjectRef& r) {
    SceneObject* o = r.get();
    return o ? o->get_component<T>() : nullptr;
}

void set_outline(const Ref<UiButton>& b, bool on) {
    if (auto* o = component_on<UiOutline>(b.object())) o->set_enabled(on);
}
}  // namespace

Ref<CharacterManager> CharacterManager::Instance;
Notice<> CharacterManager::OnInstance;
ObjectRef CharacterManager::target;
Vec3 CharacterManager::clickedPos;

std::string CharacterManager::validate() const {
    if (troops.empty()) return "\"troops\" must name at least one unit type";
    for (size_t i = 0; i < troops.size(); ++i)
        if (!troops[i].deployableTroops) return fmt::format("troops[{}] has no unit template", i);
    if (!button) return "\"button\" must name the unit button template";
    return {};
}

void CharacterManager::awake() {
    characterParent = world().create("Characters")->ref();
    selectButton = world().find("Character selection button");
    target = world().find("target");
    if (SceneObject* t = target.get()) t->set_active(false);
    Instance = Ref<CharacterManager>(object_ref(), this);
}

ObjectRef CharacterManager::find_part(const std::string& name, bool hide) {
    ObjectRef r = world().find(name);
    if (!r) Log::errorf("CharacterManager: no scene object \"{}\"", name);
    else if (hide) r->set_active(false);
    return r;
}

void CharacterManager::set_cursor(const std::string& image) {
    world().service<Input>().set_cursor({image, image == cursorTexture1 ? cursorHotSpot1 : cursorHotSpot});
}

void CharacterManager::start() {
    set_cursor(cursorTexture);
    characterList = find_part("Character buttons", false);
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
    OnInstance.raise();
}

void CharacterManager::addCharacterButtons() {
    SceneObject* list = characterList.get();
    if (!list) return;
    for (size_t i = 0; i < troops.size(); ++i) {
        const SceneObject* tmpl = button.get();
        SceneObject* b = world().spawn(*tmpl, tmpl->local_position(), tmpl->local_rotation());
        b->set_parent(list, false);  // its own layout values place it, not a world position
        // The engine has no row layout: each button sits one spacing right of the one before.
        if (auto* layout = b->get_component<UiLayout>()) layout->offset.x += buttonSpacing * static_cast<float>(i);
        if (auto* outline = b->get_component<UiOutline>()) {
            outline->color = buttonHighlight;
            outline->set_enabled(i == 0 && highlightSelectedButton);
        }
        if (auto* image = b->get_component<UiImage>()) image->sprite = troops[i].buttonImage;
        b->set_name(std::to_string(i));
        auto* widget = b->get_component<UiButton>();
        if (!widget) {
            Log::error("CharacterManager: the unit button template has no button");
            continue;
        }
        // The handler reads the button's own name at click time: that name is its index.
        widget->add_click_handler([this, self = b->ref()] {
            SceneObject* o = self.get();
            if (!o) return;
            const std::string& name = o->name();
            int unit = 0;
            auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), unit);
            if (ec != std::errc() || end != name.data() + name.size()) {
                Log::errorf("CharacterManager: unit button name \"{}\" is not an index", name);
                return;
            }
            selectUnit(unit);
        });
        if (auto* label = b->get_component_in_children<UiLabel>()) label->text = fmt::format("{} $", troops[i].troopCosts);
        // The stats panel: the unit's name, hit points, damage and range, from its template.
        if (SceneObject* stats = b->child("Stats"); stats && stats->child("Stats text"))
            if (auto* text = stats->child("Stats text")->get_component<UiLabel>())
                if (const SceneObject* unit = troops[i].deployableTroops.get())
                    if (const auto* c = unit->get_component<Character>())
                        text->text = fmt::format("{}\nHP {:.0f}   damage {:.0f}/s\nrange {:.0f}", unit->name(), c->lives,
                                                 c->damage, c->minAttackDistance);
        troops[i].button = Ref<UiButton>(b->ref(), widget);
    }
}

void CharacterManager::load_bomb() {
    auto* bar = component_on<UiImage>(bombLoadingBar);
    auto* bomb = component_on<UiButton>(bombButton);
    // The load adds up in double: 600 float steps of 1/600 end just short of 1, a frame late.
    if (bombProgress != static_cast<float>(bombLoad)) bombLoad = bombProgress;  // set from outside
    if (bombProgress < 1) {
        bombLoad += static_cast<double>(delta_time()) * static_cast<double>(bombLoadingSpeed);
        bombProgress = static_cast<float>(bombLoad);
        if (bar) bar->color = kLoadingTint;
        if (bomb) bomb->clickable = false;
    } else {
        bombProgress = 1;
        bombLoad = 1;
        if (bar) bar->color = kLoadedTint;
        if (bomb) bomb->clickable = true;
    }
    if (bar) bar->set_fill_amount(bombProgress);
}

void CharacterManager::update() {
    Input& input = world().service<Input>();
    load_bomb();
    if (auto* label = component_on<UiLabel>(goldText)) label->text = std::to_string(gold);

    if (selectedUnit < 0 || static_cast<size_t>(selectedUnit) >= troops.size()) {
        Log::errorf("CharacterManager: no unit type {}; the first is chosen", selectedUnit);
        selectedUnit = 0;
    }

    // The pointer's ray is cast only in a frame that uses it: a press, a lift while the bomb is
    // aimed by finger, or the bomb's aim following the pointer.
    RayHit hit;
    bool wants_ray = input.pointer_down(PointerButton::primary) || isPlacingBomb ||
                     (bombTouchAim && input.pointer_up(PointerButton::primary));
    bool has_hit = wants_ray && raycast_from_screen(world(), input.pointer_position(), hit) && hit.object;
    bool over_ui = world().service<UiEvents>().is_pointer_over_ui();
    if (has_hit && input.pointer_down(PointerButton::primary)) handle_press(over_ui, hit);
    // A finger that aims the bomb drops it where it lifts; lifted over the interface it drops
    // nothing and aiming goes on.
    if (bombTouchAim && input.pointer_up(PointerButton::primary)) {
        bombTouchAim = false;
        if (isPlacingBomb && has_hit && !over_ui) detonate(hit);
    }

    // The aiming indicator follows the pointer over the world; over the interface it stays put.
    if (has_hit && isPlacingBomb && !over_ui) {
        if (SceneObject* r = bombRange.get()) {
            r->set_position({hit.point.x, kBombIndicatorHeight, hit.point.z});
            if (auto* light = r->get_component_in_children<ConeLight>()) light->cone_angle = BombRange;
            // The ring on the ground is as wide as the bomb's kill radius.
            if (auto* ring = r->get_component_in_children<MeshShape>()) ring->size = {BombRange, ring->size.y, BombRange};
            r->set_active(true);
        }
    }

    if (input.pointer_down(PointerButton::primary) && selectionMode && !isPlacingBomb &&
        (!world().find("Mobile") || !ControlsFlags::selectionModeMove)) {
        mouseDownPos = input.pointer_position();
        visible = true;
        isDown = true;
    }
    if (isDown) {
        mouseLastPos = input.pointer_position();
        if (input.pointer_up(PointerButton::primary)) {
            visible = false;
            isDown = false;
        }
    }

    knights = world().find_all_with_tag("Knight");
    if (input.key_held("x"))
        for (const ObjectRef& k : knights)
            if (auto* c = component_on<Character>(k)) c->selected = false;
    if (input.key_pressed("space")) selectCharacters();

    for (const Troop& t : troops)
        if (auto* image = component_on<UiImage>(t.button.object()))
            image->color = t.troopCosts <= gold ? kAffordableTint : kTooDearTint;
}

void CharacterManager::handle_press(bool over_ui, const RayHit& hit) {
    const std::string& tag = hit.object->tag();
    Log::info("hit to " + tag);
    const Troop& chosen = troops[static_cast<size_t>(selectedUnit)];
    if (gold < chosen.troopCosts && !over_ui) start_routine(GoldWarning());

    bool mobile = world().find("Mobile").exists();
    if (tag == "Battle ground" && !selectionMode && !isPlacingBomb && !over_ui && gold >= chosen.troopCosts &&
        (!mobile || ControlsFlags::deployMode))
        deploy(hit);
    else if (tag == "Battle ground" && mobile && !ControlsFlags::deployMode && !selectionMode && !isPlacingBomb && !over_ui)
        start_routine(DeployHint());  // a tap that does nothing says how to deploy

    if (isPlacingBomb && !over_ui) {
        if (world().service<Input>().touch_count() > 0) bombTouchAim = true;  // dropped on release
        else detonate(hit);
    } else if (tag == "Battle ground" && isPlacingBomb && over_ui) {
        // A press on the interface with the ground behind it cancels aiming; the load is kept.
        isPlacingBomb = false;
        if (SceneObject* r = bombRange.get()) r->set_active(false);
    }
}

void CharacterManager::deploy(const RayHit& hit) {
    Log::info("Hit Ground");
    const Troop& chosen = troops[static_cast<size_t>(selectedUnit)];
    SceneObject* unit = world().spawn(chosen.deployableTroops.object, hit.point,
                                      chosen.deployableTroops.get()->local_rotation());
    if (newUnitEffect) world().spawn(newUnitEffect.object, hit.point, Quat::look_rotation(hit.normal));
    if (unit && characterParent) unit->set_parent(characterParent.get(), true);
    gold -= chosen.troopCosts;
    ++deployed;
    // Spent gold shows with a minus sign (U+2212), as earned gold shows with "+".
    if (SceneObject* t = addedGoldText.get())
        if (auto* label = t->get_component_in_children<UiLabel>()) label->text = fmt::format("−{}", chosen.troopCosts);
    start_routine(AddedGoldText(-chosen.troopCosts));
    world().service<Audio>().play(sounds::kDeploy);
}

void CharacterManager::detonate(const RayHit& hit) {
    // Only enemy units are hit; the player's units and the castles are spared.
    const float reach = BombRange * 0.5f;
    if (bombExplosion) {
        SceneObject* fx = world().spawn(bombExplosion.object, hit.point, Quat::identity());
        // The blast reaches as far as the bomb kills: its fastest particles end at the reach.
        if (auto* p = fx ? fx->get_component<ParticleEffect>() : nullptr; p && p->lifetime > 0) p->speed = reach / p->lifetime;
    }
    world().service<Audio>().play(sounds::kBomb);
    bombProgress = 0;
    bombLoad = 0;
    isPlacingBomb = false;
    if (SceneObject* r = bombRange.get()) r->set_active(false);
    for (const ObjectRef& e : world().find_all_with_tag("Enemy"))
        if (distance(e->position(), hit.point) <= reach)
            if (auto* c = e->get_component<Character>()) c->lives = 0;
}

void CharacterManager::on_gui() {
    if (!visible) return;
    const float h = world().screen_size().y;
    Rect box{std::min(mouseDownPos.x, mouseLastPos.x), h - std::max(mouseDownPos.y, mouseLastPos.y),
             std::abs(mouseDownPos.x - mouseLastPos.x), std::abs(mouseDownPos.y - mouseLastPos.y)};
    world().service<Gui>().box(box, "", rectangleStyle);
    CameraView* cam = CameraView::main(world());
    if (!cam) return;
    // The box only adds to the selection: left and top edges are inside, right and bottom not.
    for (const ObjectRef& k : knights) {
        SceneObject* o = k.get();
        if (!o) continue;
        Vec3 p = cam->world_to_screen(o->position());
        if (box.contains({p.x, h - p.y}))
            if (auto* c = o->get_component<Character>()) c->selected = true;
    }
}

void CharacterManager::selectCharacters() {
    selectionMode = !selectionMode;
    ObjectRef mobile = world().find("Mobile");
    auto* image = component_on<UiImage>(selectButton);
    if (selectionMode) {
        if (image) image->color = kActiveTint;
        set_cursor(cursorTexture1);
        if (mobile) {
            if (ControlsFlags::deployMode)
                if (auto* m = mobile->get_component<BattleControls>()) m->toggleDeployMode();
            ControlsFlags::camEnabled = false;
        }
    } else {
        if (image) image->color = Color::white();
        set_cursor(cursorTexture);
        for (const ObjectRef& k : knights)
            if (auto* c = component_on<Character>(k)) c->selected = false;
        if (SceneObject* t = target.get()) t->set_active(false);
        if (mobile) ControlsFlags::camEnabled = true;
    }
}

void CharacterManager::selectUnit(int unit) {
    if (unit < 0 || static_cast<size_t>(unit) >= troops.size()) {
        Log::errorf("CharacterManager: no unit type {} (there are {})", unit, troops.size());
        return;
    }
    if (highlightSelectedButton) {
        for (const Troop& t : troops) set_outline(t.button, false);
        if (auto* o = component_on<UiOutline>(world().service<UiEvents>().selected())) o->set_enabled(true);
    }
    selectedUnit = unit;
}

void CharacterManager::placeBomb() { isPlacingBomb = true; }

Routine CharacterManager::GoldWarning() {
    SceneObject* w = goldWarning.get();
    if (!w || w->active_self()) co_return;
    w->set_active(true);
    co_await wait(kGoldWarningSeconds);
    if (SceneObject* again = goldWarning.get()) again->set_active(false);
}

namespace {
// The purse and its tally stop at the ends of the int range instead of wrapping round.
int saturating_add(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void CharacterManager::ShowReward(Vec3 where, int qty) {
    if (rewardNotice) FloatingNotice::show(world(), *rewardNotice.get(), "Canvas", where, fmt::format("+{}", qty));
}

Routine CharacterManager::DeployHint() {
    SceneObject* h = deployHint.get();
    if (!h || h->active_self()) co_return;
    h->set_active(true);
    co_await wait(kGoldWarningSeconds);
    if (SceneObject* again = deployHint.get()) again->set_active(false);
}

void CharacterManager::AddGold(int qty) {
    gold = saturating_add(gold, qty);
    goldEarned = saturating_add(goldEarned, qty);
    world().service<Audio>().play(sounds::kGold);
    if (SceneObject* t = addedGoldText.get())
        if (auto* label = t->get_component_in_children<UiLabel>()) label->text = fmt::format("+{}", qty);
    start_routine(AddedGoldText(qty));
}

Routine CharacterManager::AddedGoldText(int) {
    if (SceneObject* t = addedGoldText.get()) t->set_active(true);
    co_await wait(kGoldNoticeSeconds);
    if (SceneObject* t = addedGoldText.get()) t->set_active(false);
}

void CharacterManager::summarize(std::vector<std::string>& lines) const {
    lines.push_back(fmt::format("gold: {} (earned {}, {} unit(s) deployed)", gold, goldEarned, deployed));
}

}  // namespace cs
