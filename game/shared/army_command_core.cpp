#include "game/shared/army_command_core.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
#include "game/shared/battle_state.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr double kGoldWarningSeconds = 2.0;
constexpr float kBombIndicatorHeight = 75;
constexpr Color kLoadingTint{1, 0, 0, 1};
constexpr Color kLoadedTint{0, 1, 1, 1};
constexpr Color kActiveTint{1, 0, 0, 1};
constexpr Color kAffordableTint{1, 1, 1, 1};
constexpr Color kTooDearTint{0.7f, 0.7f, 0.7f, 1};
constexpr Color kTooDearPrice{1, 0.25f, 0.2f, 1};
}  // namespace

Vec2 ArmyCommandCore::hot_spot(const std::string&) const { return {0, 0}; }

void ArmyCommandCore::set_cursor(const std::string& image) {
    world().service<Input>().set_cursor({image, hot_spot(image)});
}

void ArmyCommandCore::place_in_row(UiLayout& layout, size_t index) const {
    // The engine has no row layout: each button sits one spacing right of the one before. On a
    // shape whose placement makes the button wider (small screens) the spacing grows with it.
    const float n = static_cast<float>(index);
    for (UiAspectLayout& a : layout.aspects) {
        const float step = a.size && layout.size.x > 0 ? buttonSpacing * a.size->x / layout.size.x : buttonSpacing;
        Vec2 offset = a.offset.value_or(layout.offset);
        offset.x += step * n;
        a.offset = offset;
    }
    layout.offset.x += buttonSpacing * n;
}

void ArmyCommandCore::build_unit_buttons() {
    SceneObject* list = characterList.get();
    if (!list) return;
    for (size_t i = 0; i < troops.size(); ++i) {
        const SceneObject* tmpl = button.get();
        SceneObject* b = world().spawn(*tmpl, tmpl->local_position(), tmpl->local_rotation());
        b->set_parent(list, false);  // its own layout values place it, not a world position
        if (auto* layout = b->get_component<UiLayout>()) place_in_row(*layout, i);
        if (auto* outline = b->get_component<UiOutline>()) {
            outline->color = buttonHighlight;
            outline->set_enabled(i == 0 && highlightSelectedButton);
        }
        if (auto* image = b->get_component<UiImage>()) image->sprite = troops[i].buttonImage;
        b->set_name(std::to_string(i));
        auto* widget = b->get_component<UiButton>();
        if (!widget) {
            Log::errorf("{}: the unit button template has no button", command_name());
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
                Log::errorf("{}: unit button name \"{}\" is not an index", command_name(), name);
                return;
            }
            selectUnit(unit);
        });
        label_button(*b, i);
        troops[i].button = Ref<UiButton>(b->ref(), widget);
    }
}

void ArmyCommandCore::load_bomb() {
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

void ArmyCommandCore::keep_chosen_unit_valid() {
    if (selectedUnit >= 0 && static_cast<size_t>(selectedUnit) < troops.size()) return;
    Log::errorf("{}: no unit type {}; the first is chosen", command_name(), selectedUnit);
    selectedUnit = 0;
}

ArmyCommandCore::PressModes ArmyCommandCore::pointer_modes(bool over_ui) const {
    const Flags f = flags();
    PressModes m;
    m.over_ui = over_ui;
    m.selection = *f.selectionMode;
    m.controls = world().find(f.controls).exists();
    m.deploy_mode = *f.deployMode;
    m.touch = world().service<Input>().touch_count() > 0;
    return m;
}

void ArmyCommandCore::take_pointer() {
    Input& input = world().service<Input>();
    // The pointer's ray is cast only in a frame that uses its hit: a press, a lift while the bomb
    // is aimed by finger, or the bomb's aim following the pointer.
    RayHit hit;
    const bool wants_ray = input.pointer_down(PointerButton::primary) || isPlacingBomb ||
                           (bombTouchAim && input.pointer_up(PointerButton::primary));
    bool has_hit = wants_ray && raycast_from_screen(world(), input.pointer_position(), hit) && hit.object;
    // Whether the pointer is over the interface matters only with a hit.
    const bool over_ui = has_hit && world().service<UiEvents>().is_pointer_over_ui();
    if (has_hit && input.pointer_down(PointerButton::primary)) handle_press(hit, pointer_modes(over_ui));
    // A finger that aims the bomb drops it where it lifts; lifted over the interface it drops
    // nothing and aiming goes on.
    if (bombTouchAim && input.pointer_up(PointerButton::primary)) {
        bombTouchAim = false;
        if (isPlacingBomb && has_hit && !over_ui) detonate(hit.point);
    }
    // The aiming indicator follows the pointer over the world; over the interface it stays put.
    if (has_hit && isPlacingBomb && !over_ui) aim_at(hit.point);

    const Flags f = flags();
    if (input.pointer_down(PointerButton::primary) && *f.selectionMode && !isPlacingBomb &&
        (!world().find(f.controls) || !*f.selectionModeMove)) {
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
}

void ArmyCommandCore::aim_at(Vec3 point) {
    SceneObject* r = bombRange.get();
    if (!r) return;
    r->set_position({point.x, kBombIndicatorHeight, point.z});
    if (auto* light = r->get_component_in_children<ConeLight>()) light->cone_angle = BombRange;
    // The ring on the ground is as wide as the bomb's kill radius.
    if (auto* ring = r->get_component_in_children<MeshShape>()) ring->size = {BombRange, ring->size.y, BombRange};
    r->set_active(true);
}

void ArmyCommandCore::take_keys() {
    Input& input = world().service<Input>();
    if (input.key_held("x"))
        for (const ObjectRef& u : own_units())
            if (SceneObject* o = u.get()) mark_selected(*o, false);
    if (input.key_pressed("space")) selectCharacters();
}

bool ArmyCommandCore::press_may_deploy(const RayHit& hit, const PressModes& m) {
    const bool can_pay = affordable(chosen());
    if (!can_pay && !m.over_ui) start_routine(GoldWarning());
    const bool free = hit.object->tag() == "Battle ground" && !m.selection && !isPlacingBomb && !m.over_ui;
    if (free && m.controls && !m.deploy_mode) {
        start_routine(DeployHint());  // a tap that does nothing says how to deploy
        return false;
    }
    return free && can_pay;
}

void ArmyCommandCore::press_bomb(const RayHit& hit, const PressModes& m) {
    if (isPlacingBomb && !m.over_ui) {
        if (m.touch) bombTouchAim = true;  // dropped on release
        else detonate(hit.point);
    } else if (hit.object->tag() == "Battle ground" && isPlacingBomb && m.over_ui) {
        // A press on the interface with the ground behind it cancels aiming; the load is kept.
        cancel_aim();
    }
}

void ArmyCommandCore::blast(Vec3 point, const std::string& enemy_tag) {
    const float reach = BombRange * 0.5f;
    if (bombExplosion) {
        SceneObject* fx = world().spawn(bombExplosion.object, point, Quat::identity());
        // The blast reaches as far as the bomb kills: its fastest particles end at the reach.
        if (auto* p = fx ? fx->get_component<ParticleEffect>() : nullptr; p && p->lifetime > 0) p->speed = reach / p->lifetime;
    }
    world().service<Audio>().play(sounds::kBomb);
    for (const ObjectRef& e : world().find_all_with_tag(enemy_tag))
        if (distance(e->position(), point) <= reach) kill(*e.get());
}

void ArmyCommandCore::spend_bomb() {
    bombProgress = 0;
    bombLoad = 0;
    cancel_aim();
}

void ArmyCommandCore::cancel_aim() {
    isPlacingBomb = false;
    if (SceneObject* r = bombRange.get()) r->set_active(false);
}

void ArmyCommandCore::placeBomb() { isPlacingBomb = true; }

void ArmyCommandCore::toggle_selection() {
    const Flags f = flags();
    *f.selectionMode = !*f.selectionMode;
    ObjectRef controls = world().find(f.controls);
    auto* image = component_on<UiImage>(selectButton);
    if (*f.selectionMode) {
        if (image) image->color = kActiveTint;
        set_cursor(cursorTexture1);
        if (controls) {
            if (*f.deployMode)
                if (auto* m = controls->get_component<BattleControls>()) m->toggleDeployMode();
            *f.camEnabled = false;
        }
    } else {
        if (image) image->color = Color::white();
        set_cursor(cursorTexture);
        for (const ObjectRef& u : own_units())
            if (SceneObject* o = u.get()) mark_selected(*o, false);
        if (SceneObject* t = f.target->get()) t->set_active(false);
        if (controls) *f.camEnabled = true;
    }
}

void ArmyCommandCore::draw_selection_box() {
    if (!visible) return;
    const float h = world().screen_size().y;
    Rect box{std::min(mouseDownPos.x, mouseLastPos.x), h - std::max(mouseDownPos.y, mouseLastPos.y),
             std::abs(mouseDownPos.x - mouseLastPos.x), std::abs(mouseDownPos.y - mouseLastPos.y)};
    world().service<Gui>().box(box, "", box_style());
    CameraView* cam = CameraView::main(world());
    if (!cam) return;
    // The box only adds to the selection: left and top edges are inside, right and bottom not.
    for (const ObjectRef& u : own_units()) {
        SceneObject* o = u.get();
        if (!o) continue;
        Vec3 p = cam->world_to_screen(o->position());
        if (box.contains({p.x, h - p.y})) mark_selected(*o, true);
    }
}

void ArmyCommandCore::selectUnit(int unit) {
    if (unit < 0 || static_cast<size_t>(unit) >= troops.size()) {
        Log::errorf("{}: no unit type {} (there are {})", command_name(), unit, troops.size());
        return;
    }
    if (highlightSelectedButton) {
        for (const Troop& t : troops)
            if (auto* o = component_on<UiOutline>(t.button.object())) o->set_enabled(false);
        if (auto* o = component_on<UiOutline>(world().service<UiEvents>().selected())) o->set_enabled(true);
    }
    selectedUnit = unit;
}

void ArmyCommandCore::show_gold(const std::string& text) {
    if (auto* label = component_on<UiLabel>(goldText)) label->text = text;
}

void ArmyCommandCore::tint_unit_buttons() {
    // An affordable price keeps the colour the button template gives it.
    Color affordable_price = Color::white();
    if (const SceneObject* t = button.get())
        if (const SceneObject* price = t->child("Price"))
            if (const auto* label = price->get_component<UiLabel>()) affordable_price = label->color;
    for (const Troop& t : troops) {
        const bool can_pay = affordable(t);
        if (auto* image = component_on<UiImage>(t.button.object())) image->color = can_pay ? kAffordableTint : kTooDearTint;
        // A button with a price label of its own shows the price in red while it is too dear.
        if (SceneObject* b = t.button.object().get())
            if (SceneObject* price = b->child("Price"))
                if (auto* label = price->get_component<UiLabel>()) label->color = can_pay ? affordable_price : kTooDearPrice;
    }
}

Routine ArmyCommandCore::show_for(ObjectRef part, double seconds, bool unless_shown) {
    SceneObject* p = part.get();
    if (!p || (unless_shown && p->active_self())) co_return;
    p->set_active(true);
    co_await wait(seconds);
    if (SceneObject* again = part.get()) again->set_active(false);
}

Routine ArmyCommandCore::GoldWarning() { return show_for(goldWarning, kGoldWarningSeconds, true); }

Routine ArmyCommandCore::DeployHint() { return show_for(deployHint, kGoldWarningSeconds, true); }

}  // namespace cs
