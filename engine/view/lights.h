#pragma once
// Lights of a scene. Data only: the renderer reads them.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

// A cone of light along the object's forward axis (e.g. an aiming indicator).
class ConeLight : public Component {
public:
    float cone_angle = 30;  // full opening angle, degrees
    float range = 10;
    Color color = Color::white();
    float intensity = 1;

    std::string validate() const override;
};

// Light from far away along the object's forward axis: the sun of a scene.
class SunLight : public Component {
public:
    Color color = Color::white();
    float intensity = 1;

    std::string validate() const override;
};

}  // namespace cs
