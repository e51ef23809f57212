#pragma once
// Low-poly meshes: a primitive shape with a colour on a scene object. Units, castles and scenery
// are composed from several of them (one per child object or several on one object).
//
// In data:
//   {"type": "MeshShape", "shape": "cylinder", "size": [1, 2, 1], "color": [0.2, 0.3, 0.9],
//    "offset": [0, 1, 0], "rotation": [0, 45, 0]}
// The primitive fills a box of `size` centred on `offset` (object space, before the object's
// scale), turned by `rotation` (Euler degrees). A "plane" is flat in y; a "ring" is a flat
// annulus in y (selection markers) whose hole is three quarters of its diameter.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

enum class MeshKind { box, cylinder, cone, sphere, capsule, plane, ring };

// The kind named by `name`; false when it names none.
bool mesh_kind_from_name(const std::string& name, MeshKind& out);
const char* mesh_kind_name(MeshKind kind);
constexpr int kMeshKindCount = 7;

class MeshShape : public Component {
public:
    std::string shape = "box";
    Vec3 size = Vec3::one();
    Color color{0.8f, 0.8f, 0.8f, 1};
    Vec3 offset;
    Vec3 rotation;  // Euler degrees
    bool lit = true;    // false: drawn in its plain colour (markers)

    MeshKind kind() const;
    std::string validate() const override;
};

// A triangle list in the unit box [-0.5, 0.5]^3 with outward normals per vertex. Every triangle
// (a, b, c) is wound so that cross(b - a, c - a) points to its outer side (the normal's side), so
// a renderer may skip the faces turned away from the camera.
// Each face of the box has a corner of its own (no two faces the same one) in which both of its
// triangles end: shading that takes a face's normal from its triangles' last vertex can store the
// box's eight corners once and still light each face by its own normal.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    size_t triangle_count() const { return positions.size() / 3; }
};

// The primitive's triangles; `segments` sets the roundness of round shapes (at least 3).
MeshData build_primitive(MeshKind kind, int segments = 16);
constexpr float kRingHole = 0.75f;

}  // namespace cs
