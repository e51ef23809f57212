#pragma once
// A label whose words follow the way the player points: its touch wording ("tap", "pinch") while
// fingers are in use, its mouse wording ("click", the wheel, the keys) otherwise. Kept current
// every frame, so a player who puts the mouse down for the screen reads the right words.

#include <string>

#include "engine/core/behaviour.h"

namespace cs {

class InputWording : public Behaviour {
public:
    std::string touchText;
    std::string mouseText;

    void start() override { apply(); }
    void update() override { apply(); }

private:
    void apply();
};

}  // namespace cs
