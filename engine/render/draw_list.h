#pragma once
// What one frame shows, gathered from the world without any graphics calls: meshes with their
// model matrices, camera-facing quads (particles, world-space health bars), lights, and the
// screen-space interface in drawing order. The window renderer draws it; tests read it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/texture.h"
#include "engine/view/mesh.h"

namespace cs {

class World;

struct MeshDraw {
    MeshKind kind = MeshKind::box;
    Mat4 model;
    Color color;
    bool lit = true;
};

// A quad facing the camera, centred at `center`, `size` along the camera's right and up axes.
struct Billboard {
    Vec3 center;
    Vec2 size;
    Color color;
    bool round = false;  // particles are discs; bars are plain
};

struct ConeLightDraw {
    Vec3 position, direction;
    float cos_half_angle = 0.9f;
    float range = 10;
    Color color;  // times intensity
};

// A screen-space item in pixels, origin bottom left. Text sits in `rect` by `align` and is
// vertically centred in it.
struct UiItem {
    enum class Kind { quad, text } kind = Kind::quad;
    Rect rect;
    Color color;
    std::string text;
    float text_size = 14;  // pixels
    int align = 1;         // 0 left, 1 centre, 2 right
    std::string sprite;    // a quad showing this image (tinted by `color`), when there is one
    float fill = 1;        // the share of the image shown, from its left edge
    std::shared_ptr<const Texture> texture;  // a quad showing this run-time picture instead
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
    std::vector<Billboard> billboards;
    std::vector<UiItem> ui;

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
// Gathers the interface: widget trees under each UiScreen by order, the GUI pass boxes, and the
// input cursor image.
void collect_interface(const World& world, const FrameOptions& options, DrawList& out);

}  // namespace cs
