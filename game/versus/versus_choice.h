#pragma once
// The menu's way into the two-player battle: against the computer, with a friend on this device,
// or between two games on a network (host, or join). Each play operation records the choice and
// loads the two-player scene; the menu's "Versus" button opens the panel that offers them.
//
// Joining asks for the host's address in the join panel's text field, which offers the address
// joined last (in this run, else the one saved on the device, else `joinAddress`). An address
// that is not one (or that the network cannot reach) is refused with one message in the panel,
// and nothing is joined. Without a join panel, joining takes the offered address at once.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"

namespace cs {

class VersusChoice : public Behaviour {
public:
    std::string versusScene;  // the two-player scene's name
    std::string joinAddress;  // the address offered when none was joined before
    ObjectRef choicePanel;    // the panel with the choices; may be left out
    ObjectRef joinPanel;      // the panel that asks for the address; may be left out
    ObjectRef addressField;   // its UiTextField
    ObjectRef joinMessage;    // its UiLabel saying why an address is refused
    // The network game's two choices, hidden where this build has no network (a browser).
    ObjectRef hostChoice;
    ObjectRef joinChoice;
    ObjectRef strengthRow;    // the computer's strengths, one button a strength named after it
    std::string defaultStrength = "Normal";  // the strength marked while none was chosen

    void openChoice();
    void closeChoice();
    // Shows the join panel with the offered address in the field, focused.
    void openJoin();
    void closeJoin();

    // The computer's strength for the next battle against it: marks its button in the row.
    void chooseStrength(const std::string& name);
    void playComputer();
    void playFriend();
    void playHost();
    // Joins the address in the field (or the offered one without a field), when it is one.
    void playJoin();

    // The address to offer: the one joined last in this run, else the saved one, else
    // `joinAddress`.
    std::string offeredAddress() const;

private:
    void play(const char* opponent);
    void mark_strength();
    void show_message(const std::string& text);
};

}  // namespace cs
