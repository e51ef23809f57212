/*
 * Hands start-up choices to the rest of the game: saved settings go to the audio service, and a
 * requested network battle goes into class-level fields of VersusMatch and VersusSession.
 */
#include "game/game.h"

#include "game/levels/settings.h"
#include "game/versus/versus_match.h"
#include "game/versus/versus_session.h"

namespace cs {

void apply_player_settings(Audio& audio) {
    Settings::load().apply(audio);
    Settings::keep_mute_saved(audio);
}

// Every field is overwritten, defaults included: port 0 is stored as 0, and a host's address is
// stored too.
void choose_network_battle(const NetworkBattle& battle) {
    VersusMatch::opponent = "network";
    VersusSession::role = battle.host ? "host" : "join";
    VersusSession::port = battle.port;
    VersusSession::address = battle.address;
    VersusSession::quitAfterEnd = battle.quit_after_end;
}

}  // namespace cs
