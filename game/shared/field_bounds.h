#pragma once
// Takes out of the battle what has left the field: an arrow or a unit that has fallen more than
// `depth` below the ground, or gone more than `margin` beyond its edges. The field is the
// collision box of the scene object tagged "Battle ground". Both battles hold to the same rule
// (one of these on a scene object of each battle scene); an arrow shot off the side would
// otherwise fly on, unseen, until its life runs out.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace cs {

// The ground's extent on the horizontal plane and the height of its top.
struct FieldExtent {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    float top = 0;
};

// Outside the field: below its top by more than `depth`, or beyond an edge by more than `margin`.
bool outside_field(const FieldExtent& field, float margin, float depth, Vec3 p);

class FieldBounds : public Behaviour {
public:
    // ---- settings ----
    float margin = 0;                   // world units beyond the ground's edges
    float depth = 0;                    // world units below the ground's top
    std::vector<std::string> unitTags;  // units of these tags leave with the arrows

    void start() override;
    void update() override;
    std::string validate() const override;

    // ---- run-time state (registered for inspection) ----
    bool haveField = false;  // a ground was found; without one nothing is taken out
    int removed = 0;         // arrows and units taken out so far

private:
    FieldExtent field_;
    void take_out(SceneObject& o, const char* what);
    bool units_may_have_left() const;
    // The last look over the units: the settings it was made with, where each tag's units had
    // gone then, and how far within the field the nearest one stood.
    struct Look {
        bool valid = false;
        std::vector<std::string> tags;
        float margin = 0, depth = 0;
        std::vector<uint32_t> ids;
        std::vector<World::TagTravel> marks;
        double inside = 0;
    };
    Look looked_;
};

void register_field_bounds_type();

}  // namespace cs
