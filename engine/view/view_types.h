#pragma once

namespace cs {
// Registers the camera, light and mesh components.
void register_view_types();
}
