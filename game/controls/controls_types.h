#pragma once

namespace cs {

// Registers the on-screen controls and the camera control.
void register_controls_types();

}  // namespace cs
