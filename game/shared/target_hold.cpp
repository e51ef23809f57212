#include "game/shared/target_hold.h"

namespace cs {

bool TargetHold::holds(const World& world, uint32_t tag, Vec3 me, float reach, const ObjectRef& current) const {
    if (tag != tag_ || held_.empty() || !(held_ == current)) return false;
    const SceneObject* target = current.get();
    if (!target) return false;
    // Any other enemy is now at least the next one's distance, less how far the unit and it can
    // have gone since (with room for the rounding of float distances).
    const double moved = static_cast<double>(distance(me, from_)) + world.travel_since(tag, mark_);
    const double next = static_cast<double>(next_);
    const double others = next - moved - (1e-3 + 1e-5 * next);
    return others > static_cast<double>(reach) && static_cast<double>(distance(target->position(), me)) < others;
}

SceneObject* TargetHold::search(const World& world, uint32_t tag, Vec3 me, float reach) {
    held_.reset();
    if (SceneObject* near = world.first_with_tag_within(tag, me, reach)) return near;
    float next = 0;
    SceneObject* nearest = world.nearest_with_tag(tag, me, &next);
    if (nearest) {
        held_ = nearest->ref();
        tag_ = tag;
        from_ = me;
        next_ = next;
        mark_ = world.travel_mark(tag);
    }
    return nearest;
}

}  // namespace cs
