#pragma once

namespace cs {

// Registers the two-player battle's behaviours and class-level members.
void register_versus_types();

}  // namespace cs
