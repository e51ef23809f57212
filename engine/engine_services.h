#pragma once
// The engine's services, made at start-up in one fixed order whatever the scene holds. The frame
// calls services in the order they were made, so this order is the frame's: input first (it takes
// the frame's events), then the interface's event system, the text fields' focus and the GUI
// pass, physics, navigation, animation, effects and the application services. The renderer,
// window or headless, is added by the application after these; the ad-mediation and analytics connections are opened by the
// game's ad service when it starts.

namespace cs {

class World;

void make_engine_services(World& world);

}  // namespace cs
