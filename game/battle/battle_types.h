#pragma once
// Registers the battle's behaviours and class-level members.

namespace cs {
void register_battle_types();
}
