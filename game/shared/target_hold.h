#pragma once
// A unit's enemy search between frames. When the search ends on the nearest enemy (none within
// reach of a blow), it lists the enemies out to a little further than the next nearest one, with
// their distances then. Later, while no enemy came, went, was shown or hidden, the search would
// give the same answer again when no enemy can have come as near as the held one, given how far
// the unit and any enemy can have moved since: the unlisted ones by the list's bound, the listed
// ones by their own distances then or, where that does not settle it, measured anew. Then the
// search is skipped.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object_ref.h"
#include "engine/core/world.h"

namespace cs {

class TargetHold {
public:
    // Whether searching the shown objects of `tag` from `me` would again end on `current` as the
    // nearest, with none within `reach`.
    bool holds(const World& world, uint32_t tag, Vec3 me, float reach, const ObjectRef& current) const;
    // The search's answer: the first within `reach` in search order, else the nearest (nullptr
    // when there is none). Notes what the nearest answer holds for.
    SceneObject* search(const World& world, uint32_t tag, Vec3 me, float reach);

private:
    struct Listed {
        float then;      // its distance from `from_` at the search
        uint32_t order;  // place in the search order
    };
    ObjectRef held_;      // the nearest found last, when the search ended on the nearest
    uint32_t held_order_ = 0;
    uint32_t tag_ = 0;
    Vec3 from_;           // where the unit stood then
    float listed_within_ = 0;     // every other enemy not listed stood at least this far from `from_`
    std::vector<Listed> listed_;  // the others within that distance then, nearest first
    World::TagTravel mark_;
};

}  // namespace cs
