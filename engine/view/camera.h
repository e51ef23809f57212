#pragma once
// Perspective cameras: projection of world points to the screen and rays through screen points.
// Screen points are pixels of world.screen_size(), origin at the bottom left.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

class World;

// A perspective camera looking along its object's forward axis.
class CameraView : public Component {
public:
    float field_of_view = 60;  // vertical, degrees
    float near_plane = 0.3f;
    float far_plane = 1000;
    // The narrowest width-to-height ratio at which the vertical view stays `field_of_view`; on
    // narrower screens (4:3, portrait) the vertical view widens so that the view across stays as
    // wide as at this ratio. 0 keeps the vertical view fixed at every ratio.
    float fit_aspect = 0;
    // Below this ratio (a phone held upright) the vertical view stops widening and stays as at
    // this ratio: the view across narrows, so the field fills the screen's width and its units
    // keep a size to be seen, rather than the whole width shrinking into a strip. 0: no floor.
    float fit_aspect_floor = 0;
    // Below this ratio (a phone taller than the one the floor was set for) the view across stops
    // narrowing and the vertical view widens again, so the field's width stays in view on the
    // tallest phones. 0: the view across narrows on. Only with a floor; above it, it is the floor.
    float fit_aspect_narrowest = 0;

    // The vertical field of view in degrees at the current screen size.
    float vertical_field_of_view() const;

    // Pixels (x, y) of the point on the screen, and its depth along the view axis in z
    // (negative behind the camera).
    Vec3 world_to_screen(Vec3 world_point) const;
    // The ray from the near plane through the screen point, into the scene.
    Ray screen_point_to_ray(Vec2 screen_point) const;
    float aspect() const;

    // The camera on the scene's main camera object; nullptr (with no message) when there is none.
    static CameraView* main(const World& world);

    std::string validate() const override;
};

}  // namespace cs
