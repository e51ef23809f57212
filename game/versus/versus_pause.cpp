/*
 * Opens and closes the pause panel of the two-player battle and, unless the match runs over the
 * network, holds the world's time scale at 0 in between. paused guards both directions, so a
 * second resume() does nothing, and versus_interrupted() lets other code ask for the same state.
 */
#include "game/versus/versus_pause.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/versus/game_manager_multiplayer.h"
#include "game/versus/versus_match.h"

namespace cs {

void VersusPause::start() {
    if (!pausePanel) Log::error("VersusPause: no pause panel; the battle cannot be paused");
    show(false);
}

void VersusPause::show(bool on) {
    if (SceneObject* p = pausePanel.get()) p->set_active(on);
}

void VersusPause::update() {
    // The result panel takes the place of the pause panel (between two games the battle can end
    // under it).
    if (paused && GameManagerMultiplayer::battleEnded) {
        paused = stoppedTime = false;
        show(false);
    }
}

void VersusPause::togglePause() {
    if (paused) {
        resume();
        return;
    }
    const VersusMatch* match = world().find_first<VersusMatch>();
    if (GameManagerMultiplayer::battleEnded || !pausePanel || (match && match->handingOver)) return;
    paused = true;
    stoppedTime = !(match && match->overNetwork);
    if (stoppedTime) {
        // Read before the scale is set to 0: a battle running at 2 goes on at 2 after resume(),
        // not at 1.
        resumeScale = world().time_scale();
        world().set_time_scale(0);
    }
    show(true);
}

void VersusPause::resume() {
    if (!paused) return;
    paused = false;
    show(false);
    if (stoppedTime) world().set_time_scale(resumeScale);
    stoppedTime = false;
}

void VersusPause::leave() {
    // resume() comes first so that the menu does not load with time stopped.
    resume();
    world().load_scene(menuScene);
}

bool versus_interrupted(const World& world) {
    if (const VersusPause* p = world.find_first<VersusPause>(); p && p->paused) return true;
    const VersusMatch* match = world.find_first<VersusMatch>();
    return match && match->handingOver;
}

}  // namespace cs
