#pragma once
// Who plays the two-player battle on this device. Against the computer, the person plays the side
// in play at the start and the computer the other one. Two people on one device take turns: the
// "Swap side button" or the swap key hands over, showing the other side's camera and interface.

#include <string>

#include "engine/core/behaviour.h"

namespace cs {

class VersusMatch : public Behaviour {
public:
    // The choice made in the menu, kept across scene loads: "computer", "friend", "network" (two
    // games, see VersusSession), or empty for the scene's own setting.
    static std::string opponent;

    // ---- settings ----
    bool computerOpponent = false;  // the scene's choice when the menu made none
    std::string swapKey;            // hands the device to the other side (two people)

    void start() override;
    void update() override;

    // Two people: the other side comes into play. Against the computer it does nothing.
    void swapSides();

    // ---- run-time state (registered for inspection) ----
    bool againstComputer = false;
    bool overNetwork = false;
    int swaps = 0;
};

}  // namespace cs
