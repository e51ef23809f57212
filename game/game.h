#pragma once
// What the application reaches of the game: registration, the class-level state, the player's
// settings, and the two-player battle the command line asks for. The app includes nothing else
// of the game.

#include <string>

#include "game/game_types.h"

namespace cs {

class Audio;

// The player's saved settings applied to the sound service, and the mute key's changes saved.
void apply_player_settings(Audio& audio);

// The two-player battle between two games: host on `port` (0: the scene's default), or join
// `address`. `quit_after_end`: the run ends a little after the battle (headless runs).
struct NetworkBattle {
    bool host = false;
    int port = 0;
    std::string address;
    bool quit_after_end = false;
};
void choose_network_battle(const NetworkBattle& battle);

}  // namespace cs
