#pragma once
// Runs the two-player battle for one side, on the side object. At start-up the side claims
// Player 1 or Player 2 by start order (the first to start is Player 1), tags its castle pieces
// and colours the flags on its half. Each frame it holds the game while the second side is
// missing, fades the "Connection" panel away once both are there, shows both castles' strengths
// from its own point of view, and on the host side ends the battle when a castle has fallen:
// the result panel ("VICTORY" or "DEFEAT", duration, kills) fades in and game time stops.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "engine/core/summary.h"

namespace cs {

class CharacterManagerMultiplayer;

class GameManagerMultiplayer : public Behaviour, public SummaryProvider {
public:
    // ---- class-level members ----
    static ObjectRef connectionPanel;  // "Connection"
    static bool battleEnded;

    // ---- settings ----
    float fadespeed = 0;    // per second, for the connection panel and the result panel
    ObjectRef cam;          // this side's camera rig, a direct child of the side object
    std::string menuScene;  // the scene the result panel's second button leads to

    void start() override;
    void update() override;

    void RpcEndBattle(float player1Castle, float player2Castle, float duration, int player1kills, int player2kills);
    void endBattle(float player1Castle, float player2Castle, float duration, int player1kills, int player2kills);
    void OnStartLocalPlayer();
    // A side has gone: the connection panel is shown again at its own transparency, to fade
    // out once both sides are back.
    void waitForSides();
    // Loads the running scene again by its build index: a fresh two-player battle.
    void backToMenu();
    // Leaves the battle for the main menu.
    void mainMenu();
    void GetCastleStrength();

    void summarize(std::vector<std::string>& lines) const override;

    // ---- run-time state (registered for inspection) ----
    ObjectRef leftCastleStrengthText, rightCastleStrengthText;
    ObjectRef leftCastleStrengthBar, rightCastleStrengthBar;
    float player1CastleStrengthStart = 0, player2CastleStrengthStart = 0;
    float player1CastleStrength = 0, player2CastleStrength = 0;
    bool fading = false;
    float alpha = 0;
    ObjectRef battleResultPanel;
    ObjectRef battleResultTitle;
    ObjectRef battleResultDuration, battleResultKilledEnemies, battleResultKilledAllies;
    float battleDuration = 0;

private:
    bool started_battle_ = false;
    float panelAlphaStart_ = 0;  // time let run in a scene without a connection panel
    CharacterManagerMultiplayer* command() const;
    bool host() const;
    void claim(const std::string& castle_tag, bool red);
    void show_strengths(float own, float other, float own_start, float other_start, bool own_red);
};

}  // namespace cs
