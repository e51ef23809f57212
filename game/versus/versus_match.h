#pragma once
// Who plays the two-player battle on this device. Against the computer, the person plays the side
// in play at the start and the computer the other one. Two people on one device take turns: the
// "Swap side button" or the swap key hands over, showing the other side's camera and interface
// behind the hand-over screen ("Player 2 — tap to begin"), which hides the field and holds the
// battle's time until the next player taps it (or presses the begin key).

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class VersusMatch : public Behaviour {
public:
    // The choice made in the menu, kept across scene loads: "computer", "friend", "network" (two
    // games, see VersusSession), or empty for the scene's own setting.
    static std::string opponent;
    // The computer's strength chosen in the menu ("Easy", "Normal", "Hard"), kept across scene
    // loads; empty for the scene's own.
    static std::string strength;

    // ---- settings ----
    bool computerOpponent = false;  // the scene's choice when the menu made none
    std::string swapKey;            // hands the device to the other side (two people)
    ObjectRef handOverPanel;        // the hand-over screen, hidden at start; may be left out
    ObjectRef handOverText;         // its UiLabel naming the next player
    std::string beginKey;           // begins the next player's turn like a tap on the screen

    void start() override;
    void update() override;

    // Two people: the other side comes into play. Against the computer it does nothing.
    void swapSides();
    // The next player has the device: the hand-over screen goes and the battle's time runs on.
    void beginTurn();

    // ---- run-time state (registered for inspection) ----
    bool againstComputer = false;
    bool overNetwork = false;
    int swaps = 0;
    bool handingOver = false;
    float resumeScale = 1;  // the time scale to go on at after the hand-over
};

}  // namespace cs
