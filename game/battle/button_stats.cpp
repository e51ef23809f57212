/*
 * Looks up the child "Stats" once at start and hides it; the pointer events then only switch it on
 * or off. Without that child, an error is logged and show does nothing.
 */
#include "game/battle/button_stats.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace cs {

void buttonStats::start() {
    SceneObject* s = object().child("Stats");
    if (!s) {
        Log::errorf("buttonStats on \"{}\": no child \"Stats\"", object().name());
        return;
    }
    stats = s->ref();
    s->set_active(false);
}

void buttonStats::show(bool on) {
    if (SceneObject* s = stats.get()) s->set_active(on);
}

void buttonStats::on_pointer_enter() { show(true); }
void buttonStats::on_pointer_exit() { show(false); }
void buttonStats::on_pointer_down() { show(false); }

}  // namespace cs
