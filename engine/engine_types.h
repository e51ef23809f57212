#pragma once
// Registers every engine component type with the type registry, once per program.

namespace cs {
void register_engine_types();
}
