#include "game/shared/target_hold.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace cs {

namespace {
// How much further out than the next nearest enemy the list goes: the more room, the more frames
// the answer holds while units walk, and the more enemies are looked at each frame.
constexpr float kListMargin = 1.0f;
// Where more enemies than this stand within the list's distance (a thick crowd, as at many
// thousands of units), an answer is not kept long and listing does not pay: the next nearest
// alone bounds the rest, as the list's distance.
constexpr size_t kMostCrowded = 16;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

bool TargetHold::holds(const World& world, uint32_t tag, Vec3 me, float reach, const ObjectRef& current) const {
    if (tag != tag_ || held_.empty() || !(held_ == current)) return false;
    const SceneObject* target = current.get();
    if (!target) return false;
    const double moved = static_cast<double>(distance(me, from_)) + world.travel_since(tag, mark_);
    if (!(moved < kInf)) return false;
    const float held = distance(target->position(), me);
    if (!(held > reach)) return false;
    // An enemy that stood `then` away is now at least that far less how far the unit and it can
    // have gone since (with room for the rounding of float distances). Unlisted ones stood at
    // least the list's distance away; with no bound to the list, every enemy at a finite distance
    // is on it.
    const double clear = std::max(static_cast<double>(held), static_cast<double>(reach));
    auto at_least = [&](float then) {
        const double t = static_cast<double>(then);
        return t - moved - (1e-3 + 1e-5 * t);
    };
    if (listed_within_ < std::numeric_limits<float>::infinity() && !(at_least(listed_within_) > clear)) return false;
    // The listed ones nearest first, until the rest are surely further: those not settled so are
    // measured as the search would: none within reach, none nearer, none as near and earlier in
    // search order.
    // Their places are read from the tag's grid, in search order there: the same positions,
    // without a visit to each object.
    const SpatialGrid* grid = nullptr;
    for (const Listed& l : listed_) {
        if (at_least(l.then) > clear) break;
        if (!grid) grid = &world.tag_grid(tag);
        Vec3 p;
        if (!grid->kept_position(l.order, p)) p = world.shown_with_tag(tag)[l.order]->position();
        const float d = distance(p, me);
        if (d <= reach || d < held || (d == held && l.order < held_order_)) return false;
    }
    return true;
}

SceneObject* TargetHold::search(const World& world, uint32_t tag, Vec3 me, float reach) {
    held_.reset();
    listed_.clear();
    if (SceneObject* near = world.first_with_tag_within(tag, me, reach)) return near;
    thread_local std::vector<SpatialGrid::Near> near;  // kept: no allocation per search
    near.clear();
    // The nearest, and every enemy out to a margin past the next nearest, in one search.
    const SpatialGrid::NearestListed found = world.nearest_with_tag_listed(tag, me, kListMargin, near, kMostCrowded);
    if (found.nearest == SpatialGrid::kNone) return nullptr;
    SceneObject* nearest = world.shown_with_tag(tag)[found.nearest];
    held_ = nearest->ref();
    held_order_ = found.nearest;
    tag_ = tag;
    from_ = me;
    mark_ = world.travel_mark(tag);
    if (near.size() > kMostCrowded) {
        listed_within_ = found.second;
        return nearest;
    }
    for (const SpatialGrid::Near& n : near)
        if (n.order != found.nearest) listed_.push_back({n.distance, n.order});
    std::sort(listed_.begin(), listed_.end(), [](const Listed& a, const Listed& b) { return a.then < b.then; });
    listed_within_ = found.second + kListMargin;
    return nearest;
}

}  // namespace cs
