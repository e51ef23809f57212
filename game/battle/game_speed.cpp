/*
 * Switches the battle between normal and fast speed: start, update and toggleSpeed all lead to
 * apply, which compares the wish in doubleSpeed with the world's current time scale and refreshes
 * the button's label.
 */
#include "game/battle/game_speed.h"

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/levels/settings.h"

namespace cs {

void GameSpeed::start() {
    doubleSpeed = Settings::load().doubleSpeed;
    apply();
}

void GameSpeed::update() { apply(); }

void GameSpeed::toggleSpeed() {
    doubleSpeed = !doubleSpeed;
    apply();
}

void GameSpeed::apply() {
    const float scale = world().time_scale();
    if (doubleSpeed && scale == 1.0f) {
        world().set_time_scale(fastScale);
        // Remembers who set the scale, so that turning x2 off resets only a fast scale set here.
        set_fast_ = true;
    } else if (!doubleSpeed && set_fast_ && scale == fastScale) {
        world().set_time_scale(1);
        set_fast_ = false;
    } else if (scale != fastScale && scale != 0) {
        set_fast_ = false;  // someone else's time scale now (a stop keeps the fast one ours)
    }
    if (SceneObject* b = button.get())
        if (auto* label = b->get_component_in_children<UiLabel>()) label->text = doubleSpeed ? fastLabel : normalLabel;
}

}  // namespace cs
