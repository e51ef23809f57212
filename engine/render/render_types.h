#pragma once

namespace cs {
// Registers the camera and light components.
void register_render_types();
}
