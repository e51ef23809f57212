#pragma once
// A unit's enemy search between frames. When the search ends on the nearest enemy (none within
// reach of a blow), it notes how much nearer that one was than the next nearest; while neither the
// unit nor any enemy can have moved enough to close that gap, nor any enemy came, went, was shown
// or hidden, the search would give the same answer again, and is skipped.

#include <cstdint>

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
    ObjectRef held_;      // the nearest found last, when the search ended on the nearest
    uint32_t tag_ = 0;
    Vec3 from_;           // where the unit stood then
    float next_ = 0;      // how far the next nearest one was
    World::TagTravel mark_;
};

}  // namespace cs
