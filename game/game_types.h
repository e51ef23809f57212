#pragma once
// Registers every game behaviour and class-level member with the type registry, once per program.

namespace cs {
void register_game_types();
}
