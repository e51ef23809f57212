#pragma once
// The menu's way into the two-player battle: against the computer, with a friend on this device,
// or between two games on a network (host, or join the address last joined in this run, else
// `joinAddress`). Each play operation records the choice and loads the two-player scene; the
// menu's "Versus" button opens the panel that offers them.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class VersusChoice : public Behaviour {
public:
    std::string versusScene;  // the two-player scene's name
    std::string joinAddress;  // the address to join when none was joined before
    ObjectRef choicePanel;    // the panel with the two choices; may be left out

    void openChoice();
    void closeChoice();

    void playComputer();
    void playFriend();
    void playHost();
    void playJoin();

private:
    void play(const char* opponent);
};

}  // namespace cs
