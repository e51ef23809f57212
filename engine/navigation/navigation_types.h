#pragma once

namespace cs {
// Registers the walkable and obstacle markers and the navigation agent.
void register_navigation_types();
}
