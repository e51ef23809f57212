#pragma once
// The single-player battle manager: both castles' strength as numbers and bars, the mission
// (destroy the castle, kill a number of enemies, hold out a number of seconds) and the defeat,
// the victory, defeat, pause and resume sequences with the fader, the result panels, the
// unlocking of the next level and the ads; the battle screen's buttons; the minimap's frame.
// Its class-level flags are shared with the on-screen controls, so they are declared in
// game/shared/battle_state.h and inherited here.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "engine/core/summary.h"
#include "engine/ui/gui.h"
#include "game/shared/battle_state.h"

namespace cs {

class Manager : public Behaviour, public SummaryProvider, public BattleFlags {
public:
    // ---- mission settings ----
    bool destroyCastle = false;  // won when the enemy castle's strength reaches 0
    int killEnemies = 0;         // kill target; active when 1 or more
    int timeSeconds = 0;         // time target in whole seconds; active when 1 or more

    // ---- other settings ----
    float fadespeed = 0;
    GuiStyle minimap;  // the minimap frame's look
    ObjectRef Minimap;
    ObjectRef GameOverMenu, VictoryMenu, GamePanel, PausePanel;  // looked up again at start-up
    ObjectRef MyFader;

    // ---- run-time ----
    ObjectRef characterButtons;
    ObjectRef showHideUnitsButton, showHideMinimapButton;
    ObjectRef playerCastleStrengthText, enemyCastleStrengthText;
    ObjectRef playerCastleStrengthBar, enemyCastleStrengthBar;
    float playerCastleStrengthStart = 0, enemyCastleStrengthStart = 0;
    float playerCastleStrength = 0, enemyCastleStrength = 0;
    float time = 0;
    bool fading = false;
    float alpha = 0;
    bool showMinimap = false;
    bool VictoryCall = false, Defeatedcall = false;
    bool surrendered = false;  // the defeat sequence then runs on real time
    // With the player's setting "Pause stops the battle": the pause holds the battle's time
    // still and the resume gives back the speed it had (else the pause leaves time running).
    bool pauseStopped = false;
    float speedBeforePause = 1;
    float decidedAt = -1;      // battle time of the first result, for the panels
    int starsEarned = 0;       // the win's stars, by the castle strength left when it was won

    void start() override;
    void update() override;
    void on_gui() override;

    // ---- the battle screen's buttons ----
    void Pause();
    void Resume();
    void surrender();
    void showHideUnits();
    void showHideMinimap();
    void NextLevel();
    void Replay();
    void Home();
    void endGame();
    void startGame();
    void openMissionPanel() {}

    Routine Victory();
    Routine WaitGameOver();
    Routine WaitPause();
    Routine WaitResume();

    // The mission in words: "Kill N enemies.", "Battle at least T seconds." or both on two lines;
    // empty for a castle mission alone.
    std::string mission_text() const;
    // The castle strength of a side: lives above 0 summed over its shown pieces.
    float castle_strength(const std::string& tag) const;
    // Whether the mission is met now (the victory test of one frame).
    bool mission_met() const;

    void summarize(std::vector<std::string>& lines) const override;

private:
    ObjectRef lookup(const std::string& name);
    void fade_in();
    void fade_out();
    void show_result(bool won);
    int current_level() const;
    void unlock_next_level();
    void ask_for_ads();
    bool panel_shown(const ObjectRef& panel) const;
};

}  // namespace cs
