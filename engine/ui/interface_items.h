#pragma once
// The interface as the pointer and the renderer both see it: one order of the widgets (trees by
// their screen's order, each depth first; later ones drawn on top and hit first), and the screen
// items the widgets and the GUI pass describe in that order.

#include <vector>

#include "engine/view/draw_items.h"

namespace cs {

class SceneObject;
class World;

// The shown objects carrying widgets, in drawing order: the trees of the root objects by their
// UiScreen's order (0 for a root without one; none for a switched-off screen), each depth first.
std::vector<SceneObject*> interface_order(const World& world);

// The widgets' items in drawing order, then the GUI pass boxes (flipped to screen points, their
// borders and text scaled by `pixel_density`, drawable pixels per window point), then the
// pointer's cursor image when one is set.
void describe_interface(const World& world, float pixel_density, ScreenItems& out);

// Whether the cursor image is drawn now: one is set and the pointer is not over a button (there
// the system arrow shows, so a crosshair never sits on a control).
bool cursor_image_shown(const World& world);

}  // namespace cs
