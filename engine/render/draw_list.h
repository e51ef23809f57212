#pragma once
// What one frame shows, gathered from the world without any graphics calls: meshes with their
// model matrices, camera-facing quads (particles, world-space health bars), lights, and the
// screen-space interface in drawing order. The window renderer draws it; tests read it.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/view/draw_items.h"
#include "engine/view/mesh.h"

namespace cs {

class World;

struct MeshDraw {
    MeshKind kind = MeshKind::box;
    Mat4 model;
    Color color;
    bool lit = true;
    // The scene object the shape sits on (an index into DrawList::objects; -1 for none) and the
    // shape's own transform on it: model = objects[object] * local. The shapes of one object
    // come one after another, so the renderer can draw them as one merged mesh.
    int object = -1;
    Mat4 local;
};

struct ConeLightDraw {
    Vec3 position, direction;
    float cos_half_angle = 0.9f;
    float range = 10;
    Color color;  // times intensity
};

struct DrawList {
    bool has_camera = false;
    Mat4 view, projection;
    Vec3 camera_position, camera_right{1, 0, 0}, camera_up{0, 1, 0};
    Color clear_color{0.53f, 0.72f, 0.90f, 1};

    Vec3 sun_direction{0.3f, -1, 0.4f};  // the way the light travels, unit length
    Color sun_color{1, 1, 1, 1};
    Color ambient{0.38f, 0.40f, 0.45f, 1};
    std::vector<ConeLightDraw> cone_lights;  // at most kMaxConeLights

    std::vector<MeshDraw> meshes;
    std::vector<Mat4> objects;  // the transforms of the objects the meshes sit on
    std::vector<Billboard> billboards;
    std::vector<ScreenItem> ui;

    void clear();
};

constexpr size_t kMaxConeLights = 4;

// Where the UI should be scaled beyond its own layout: `pixel_density` (drawable pixels per
// window point) enlarges the GUI pass boxes' text and the cursor so they keep their size on
// dense screens.
struct FrameOptions {
    float pixel_density = 1;
};

// Gathers the world's 3D scene (meshes, particles, world-space bars, lights).
void collect_scene(const World& world, DrawList& out);
// Gathers the interface as the ui module describes it: the widgets in their one order, the GUI
// pass boxes and the cursor image.
void collect_interface(const World& world, const FrameOptions& options, DrawList& out);

}  // namespace cs
