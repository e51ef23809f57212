/*
 * Binds string names to the camera and light components and to their tunable fields in the global
 * type registry, through member pointers.
 */
#include "engine/render/render_types.h"

#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/lights.h"

namespace cs {

void register_render_types() {
    // The reference matters: entries added to a copy would vanish on return.
    auto& r = TypeRegistry::global();
    r.add<CameraView>("CameraView")
        .option("field_of_view", &CameraView::field_of_view)
        .option("near_plane", &CameraView::near_plane)
        .option("far_plane", &CameraView::far_plane);
    r.add<ConeLight>("ConeLight")
        .option("cone_angle", &ConeLight::cone_angle)
        .option("range", &ConeLight::range)
        .option("color", &ConeLight::color)
        .option("intensity", &ConeLight::intensity);
    // Option strings are separate from the C++ members, so renaming a field leaves its registered
    // name unchanged.
    r.add<SunLight>("SunLight")
        .option("color", &SunLight::color)
        .option("intensity", &SunLight::intensity);
}

}  // namespace cs
