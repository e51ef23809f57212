#pragma once
// Registers the levels' behaviours (level set-up, menus, fader) and saved progress.

namespace cs {
void register_levels_types();
}
