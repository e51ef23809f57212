#pragma once
// Registers every game behaviour and class-level member with the type registry, once per program.

namespace cs {
void register_game_types();
// Puts every class-level member of the game back to its value at program start (a new run in
// the same process, as tests do); saved progress is read again from the store on next use.
void reset_game_state();
}
