#pragma once
// A placement of a scene object (a camera, mostly) for narrow screens: on a screen whose aspect
// (width / height) is below `maxAspect` when the object is created, it takes `position` and
// `rotation` (local, rotation as Euler degrees) instead of its own. A phone held upright sees a
// field laid out across a wide screen from closer and higher up, looking down more, so that the
// field fills more of the tall screen and less of it is sky. Taken once, at creation: the
// controls that move the camera and put it back start from this placement.

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace cs {

class AspectPose : public Component {
public:
    float max_aspect = 0;  // 0: never
    Vec3 position;
    Vec3 rotation;

    // Whether the placement holds for the world's screen now.
    bool holds() const;
    void awake() override;
    std::string validate() const override;
};

}  // namespace cs
