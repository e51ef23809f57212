/*
 * Binds the camera, light and mesh components to the global type registry, pairing each data key
 * with the member it stands for. Keys belong to their type, so "color" or "rotation" can recur
 * under several types and reach a different member each time.
 */
#include "engine/view/view_types.h"

#include "engine/core/type_registry.h"
#include "engine/view/aspect_pose.h"
#include "engine/view/camera.h"
#include "engine/view/lights.h"
#include "engine/view/mesh.h"

namespace cs {

void register_view_types() {
    auto& r = TypeRegistry::global();
    // Renaming a member breaks the build here, but changing a key string still compiles, and
    // content written with the old key no longer matches.
    r.add<CameraView>("CameraView")
        .option("fieldOfView", &CameraView::field_of_view)
        .option("nearPlane", &CameraView::near_plane)
        .option("farPlane", &CameraView::far_plane)
        .option("fitAspect", &CameraView::fit_aspect)
        .option("fitAspectFloor", &CameraView::fit_aspect_floor)
        .option("fitAspectNarrowest", &CameraView::fit_aspect_narrowest);
    r.add<AspectPose>("AspectPose")
        .option("maxAspect", &AspectPose::max_aspect)
        .option("position", &AspectPose::position)
        .option("rotation", &AspectPose::rotation);
    r.add<ConeLight>("ConeLight")
        .option("coneAngle", &ConeLight::cone_angle)
        .option("range", &ConeLight::range)
        .option("color", &ConeLight::color)
        .option("intensity", &ConeLight::intensity);
    r.add<SunLight>("SunLight")
        .option("color", &SunLight::color)
        .option("intensity", &SunLight::intensity);
    // "shape" is bound as plain text, so this table does not itself limit it to the names of a
    // MeshKind.
    r.add<MeshShape>("MeshShape")
        .option("shape", &MeshShape::shape)
        .option("size", &MeshShape::size)
        .option("color", &MeshShape::color)
        .option("offset", &MeshShape::offset)
        .option("rotation", &MeshShape::rotation)
        .option("lit", &MeshShape::lit);
}

}  // namespace cs
