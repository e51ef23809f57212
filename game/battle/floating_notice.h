#pragma once
// A short text that rises over a point of the battle ground and fades, such as the gold a killed
// enemy pays ("+30"). Sits on an interface object (layout and label) under the battle's canvas;
// follows the point through the main camera and removes itself when done.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace cs {

class FloatingNotice : public Behaviour {
public:
    // ---- settings ----
    float seconds = 1;     // how long it shows
    float rise = 40;       // reference pixels it rises over that time
    float lift = 2.5f;     // world units above the point where it starts

    void update() override;

    // ---- run-time state ----
    Vec3 point;      // the point of the battle ground it belongs to
    float age = 0;

    // Puts a notice made from `notice` under the object named `canvas`, over `point`, reading `text`.
    static void show(World& world, const SceneObject& notice, const std::string& canvas, Vec3 point, const std::string& text);
};

}  // namespace cs
