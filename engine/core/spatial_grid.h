#pragma once
// A grid over the ground plane (x, z) of points numbered in a search order, for the two
// questions units ask each frame about the objects of a tag:
//   - the earliest point, in search order, within a radius of a place, and
//   - the nearest point, the earliest in search order among equally near ones,
// and lists every point within a radius.
// Both give exactly what a scan of every point with distance() in search order gives: the grid
// only rules out cells that cannot hold an answer, with a safety margin for rounding.
//
// Points with no place on a grid (not finite, or very far out) and points whose place may change
// without the grid knowing (the caller's "loose" points) are looked at on every question.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace cs {

class SpatialGrid {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Starts a new build; points are added in any order with their search-order number.
    void clear();
    void add(Vec3 position, uint32_t order);
    // A point whose position is read through `position_of` at each question.
    void add_loose(uint32_t order);
    // Sorts the points into cells; questions may follow.
    void finish();

    // The smallest order number of a point within `radius` (distance <= radius), or kNone.
    uint32_t first_within(Vec3 at, float radius, const std::function<Vec3(uint32_t)>& position_of) const;
    // Appends to `out` the order numbers of every point within `radius` (distance <= radius), in
    // no particular order. With `most`, it stops once it has appended more than `most`: the caller
    // then only learns that there are more.
    void all_within(Vec3 at, float radius, const std::function<Vec3(uint32_t)>& position_of,
                    std::vector<uint32_t>& out, size_t most = SIZE_MAX) const;
    // The order number of the nearest point (the smallest one among equal distances), or kNone
    // when no point is at a finite distance.
    // With `second`, also the distance of the nearest point after the answer (infinity when
    // there is none).
    uint32_t nearest(Vec3 at, const std::function<Vec3(uint32_t)>& position_of, float* second = nullptr) const;

    // nearest() asked for the next nearest too, which also lists every point within `margin` of
    // the next nearest's distance (distance <= second + margin) with its distance: the points
    // all_within(at, second + margin, most) gives, in no particular order, the nearest among
    // them. As there, more than `most` listed tells only that there are more.
    struct Near {
        uint32_t order;
        float distance;
    };
    struct NearestListed {
        uint32_t nearest = kNone;
        float distance;  // the nearest's
        float second;    // the next nearest's (infinity when there is none)
    };
    NearestListed nearest_listed(Vec3 at, float margin, const std::function<Vec3(uint32_t)>& position_of,
                                 std::vector<Near>& listed, size_t most = SIZE_MAX) const;

    // The position the point numbered `order` was added with; false for a loose point (or no
    // such point).
    bool kept_position(uint32_t order, Vec3& out) const {
        // Orders are mostly 0, 1, 2, ... with no loose point among them: then a point's place in
        // search order is its own number.
        if (order < by_order_.size() && by_order_[order].order == order) {
            out = by_order_[order].position;
            return true;
        }
        return kept_position_sought(order, out);
    }

    size_t size() const { return points_.size() + loose_.size(); }

private:
    struct Point {
        Vec3 position;
        uint32_t order;
    };
    bool kept_position_sought(uint32_t order, Vec3& out) const;
    int cell_x(double x) const;
    int cell_z(double z) const;
    // Calls `visit(points, coarse)` with the points of each cell whose rectangle lies within
    // `radius` of `at` (with the rounding slack), row by row, until it returns false. `coarse`:
    // a squared distance on the ground plane beyond which a point cannot be within the radius.
    // `at` must be placeable and the grid not empty.
    template <class Visit>
    void each_cell_within(Vec3 at, float radius, Visit visit) const;
    // The ring search of nearest(): `consider(distance, order)` for every point not ruled out,
    // and `reach()` the distance beyond which no point can change the answer.
    // Calls `take(distance, order)` for each point within `radius` of `at` (distance <= radius),
    // loose ones first, until it returns false.
    template <class Take>
    void each_within(Vec3 at, float radius, const std::function<Vec3(uint32_t)>& position_of, Take take) const;
    template <class Consider, class Reach>
    void nearest_rings(Vec3 at, const std::function<Vec3(uint32_t)>& position_of, Consider consider,
                       Reach reach) const;

    std::vector<Point> points_;    // grouped by cell once finished, search order within a cell
    std::vector<uint32_t> start_;  // first point of each cell; one more entry at the end
    std::vector<uint32_t> loose_;
    std::vector<uint32_t> cell_of_, fill_;  // kept between builds: no allocation per build
    std::vector<Point> by_order_;  // once finished, the points in search order
    double origin_x_ = 0, origin_z_ = 0, cell_ = 1;
    int nx_ = 0, nz_ = 0;
};

}  // namespace cs
