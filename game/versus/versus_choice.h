#pragma once
// The menu's way into the two-player battle: against the computer or with a friend on this
// device. Each play operation records the choice and loads the two-player scene; the menu's
// "Versus" button opens the panel that offers the two.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class VersusChoice : public Behaviour {
public:
    std::string versusScene;  // the two-player scene's name
    ObjectRef choicePanel;    // the panel with the two choices; may be left out

    void openChoice();
    void closeChoice();

    void playComputer();
    void playFriend();

private:
    void play(const char* opponent);
};

}  // namespace cs
