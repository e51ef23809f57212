/*
 * Selects the button before firing its click, so click handlers find it already selected; a button
 * that fails the check changes nothing.
 */
#include "game/controls/desktop_actions.h"

#include "engine/core/world.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"

namespace cs {

bool press_shown_button(World& world, SceneObject* button) {
    auto* b = button ? button->get_component<UiButton>() : nullptr;
    if (!b || !b->is_clickable()) return false;
    world.service<UiEvents>().set_selected(button);
    b->fire_click();
    return true;
}

}  // namespace cs
