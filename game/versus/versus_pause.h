#pragma once
// The two-player battle's pause: the pause button or Escape opens a panel to resume the battle
// or leave it for the main menu. On one device (against the computer, or two people taking
// turns) the battle's time stands still while the panel is up and goes on at the speed it had;
// between two games the other player's battle cannot wait, so it runs on under the panel, and
// leaving ends the connection, which the other game is told of.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class World;

class VersusPause : public Behaviour {
public:
    // ---- settings ----
    ObjectRef pausePanel;   // hidden at start
    std::string menuScene;  // where leaving the battle leads

    void start() override;
    void update() override;

    // Opens the panel, or closes it when it is up. Nothing once the battle has ended or while
    // the device is being handed over.
    void togglePause();
    void resume();
    // Leaves the battle for the main menu.
    void leave();

    // ---- run-time state (registered for inspection) ----
    bool paused = false;
    bool stoppedTime = false;  // whether this pause stopped the battle's time
    float resumeScale = 1;     // the time scale to go on at

private:
    void show(bool on);
};

// Whether the battle waits on a panel of its own (the pause, or a hand-over between two people on
// one device): the keys and on-screen controls of the battle then do nothing.
bool versus_interrupted(const World& world);

}  // namespace cs
