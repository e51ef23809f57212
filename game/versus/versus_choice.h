#pragma once
// The menu's way into the two-player battle: against the computer or with a friend on this
// device. Each operation records the choice and loads the two-player scene.

#include <string>

#include "engine/core/behaviour.h"

namespace cs {

class VersusChoice : public Behaviour {
public:
    std::string versusScene;  // the two-player scene's name

    void playComputer();
    void playFriend();

private:
    void play(const char* opponent);
};

}  // namespace cs
