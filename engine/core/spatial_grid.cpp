#include "engine/core/spatial_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace cs {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kFarOut = 1e6;   // points further out than this are looked at on every question
constexpr int kMaxCellsPerSide = 512;
constexpr double kMinCell = 2.0;  // the reach units ask about: a search within 2.0 meets nine cells at most
// Float distances may come out a little short of the true distance; bounds are loosened by this
// much (relative and absolute) before a cell is ruled out.
constexpr double kRelSlack = 1e-5, kAbsSlack = 1e-4;

bool placeable(Vec3 p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::abs(p.x) < kFarOut &&
           std::abs(p.z) < kFarOut;
}
}  // namespace

void SpatialGrid::clear() {
    points_.clear();
    loose_.clear();
    start_.clear();
    nx_ = nz_ = 0;
}

void SpatialGrid::add(Vec3 position, uint32_t order) {
    if (placeable(position))
        points_.push_back({position, order});
    else
        loose_.push_back(order);
}

void SpatialGrid::add_loose(uint32_t order) { loose_.push_back(order); }

int SpatialGrid::cell_x(double x) const {
    double c = std::floor((x - origin_x_) / cell_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(nx_ - 1)));
}

int SpatialGrid::cell_z(double z) const {
    double c = std::floor((z - origin_z_) / cell_);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(nz_ - 1)));
}

void SpatialGrid::finish() {
    std::sort(loose_.begin(), loose_.end());
    if (points_.empty()) {
        nx_ = nz_ = 0;
        by_order_.clear();
        return;
    }
    double x0 = points_[0].position.x, x1 = x0, z0 = points_[0].position.z, z1 = z0;
    for (const Point& p : points_) {
        x0 = std::min(x0, static_cast<double>(p.position.x));
        x1 = std::max(x1, static_cast<double>(p.position.x));
        z0 = std::min(z0, static_cast<double>(p.position.z));
        z1 = std::max(z1, static_cast<double>(p.position.z));
    }
    // About two points a cell where they are spread evenly; never so many cells that empty ones
    // dominate.
    double w = x1 - x0, d = z1 - z0;
    double area = std::max(w * d, 1.0);
    cell_ = std::max(kMinCell, std::sqrt(2.0 * area / static_cast<double>(points_.size())));
    cell_ = std::max({cell_, w / (kMaxCellsPerSide - 1), d / (kMaxCellsPerSide - 1)});
    origin_x_ = x0;
    origin_z_ = z0;
    nx_ = static_cast<int>(std::floor(w / cell_)) + 1;
    nz_ = static_cast<int>(std::floor(d / cell_)) + 1;

    // Counting sort into cells, keeping search order within each cell.
    auto by_order = [](const Point& a, const Point& b) { return a.order < b.order; };
    if (!std::is_sorted(points_.begin(), points_.end(), by_order)) std::sort(points_.begin(), points_.end(), by_order);
    const size_t cells = static_cast<size_t>(nx_) * static_cast<size_t>(nz_);
    start_.assign(cells + 1, 0);
    // A point's cell as cell_x / cell_z give it: a point lies at or past the origin, so its
    // offset in cells is never negative and the floor is the truncation.
    auto cell_of_point = [](double offset, int n) {
        const double c = static_cast<double>(static_cast<int64_t>(offset));
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(n - 1)));
    };
    cell_of_.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) {
        const Vec3 p = points_[i].position;
        const size_t c =
            static_cast<size_t>(cell_of_point((static_cast<double>(p.z) - origin_z_) / cell_, nz_)) * static_cast<size_t>(nx_) +
            static_cast<size_t>(cell_of_point((static_cast<double>(p.x) - origin_x_) / cell_, nx_));
        cell_of_[i] = static_cast<uint32_t>(c);
        ++start_[c + 1];
    }
    for (size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    fill_.assign(start_.begin(), start_.end() - 1);
    by_order_.resize(points_.size());
    for (size_t i = 0; i < points_.size(); ++i) by_order_[fill_[cell_of_[i]]++] = points_[i];
    points_.swap(by_order_);  // by_order_ keeps the points in search order
}

template <class Visit>
void SpatialGrid::each_cell_within(Vec3 at, float radius, Visit visit) const {
    const double reach = static_cast<double>(radius) * (1 + kRelSlack) + kAbsSlack;
    const double ax = at.x, az = at.z;
    if (ax + reach < origin_x_ || az + reach < origin_z_ || ax - reach > origin_x_ + nx_ * cell_ ||
        az - reach > origin_z_ + nz_ * cell_)
        return;
    const int cx0 = cell_x(ax - reach), cx1 = cell_x(ax + reach);
    const int cz0 = cell_z(az - reach), cz1 = cell_z(az + reach);
    const float coarse = static_cast<float>(reach * reach);
    for (int cz = cz0; cz <= cz1; ++cz) {
        // Cells whose rectangle lies beyond the reach are passed over.
        const double gz = std::max({0.0, origin_z_ + cz * cell_ - az, az - (origin_z_ + (cz + 1) * cell_)});
        for (int cx = cx0; cx <= cx1; ++cx) {
            const double gx = std::max({0.0, origin_x_ + cx * cell_ - ax, ax - (origin_x_ + (cx + 1) * cell_)});
            if (gx * gx + gz * gz > reach * reach) continue;
            const size_t c = static_cast<size_t>(cz) * static_cast<size_t>(nx_) + static_cast<size_t>(cx);
            const std::span<const Point> cell(points_.data() + start_[c], start_[c + 1] - start_[c]);
            if (!visit(cell, coarse)) return;
        }
    }
}

uint32_t SpatialGrid::first_within(Vec3 at, float radius,
                                   const std::function<Vec3(uint32_t)>& position_of) const {
    uint32_t best = kNone;
    for (uint32_t o : loose_) {
        if (o >= best) break;  // sorted
        if (distance(position_of(o), at) <= radius) best = o;
    }
    if (nx_ == 0 || !(radius >= 0) || !placeable(at)) {
        if (nx_ != 0 && !placeable(at))
            // A question from no place on the grid: look at every point.
            for (const Point& p : points_)
                if (p.order < best && distance(p.position, at) <= radius) best = p.order;
        return best;
    }
    each_cell_within(at, radius, [&](std::span<const Point> cell, float coarse) {
        for (const Point& p : cell) {
            if (p.order >= best) break;  // search order within a cell
            // On the ground plane first: the full distance is no shorter.
            const float dx = p.position.x - at.x, dz = p.position.z - at.z;
            if (dx * dx + dz * dz > coarse) continue;
            if (distance(p.position, at) <= radius) {
                best = p.order;
                break;
            }
        }
        return true;
    });
    return best;
}

template <class Take>
void SpatialGrid::each_within(Vec3 at, float radius, const std::function<Vec3(uint32_t)>& position_of, Take take) const {
    for (uint32_t o : loose_)
        if (const float d = distance(position_of(o), at); d <= radius && !take(d, o)) return;
    if (nx_ == 0 || !(radius >= 0)) return;
    if (!placeable(at)) {
        for (const Point& p : points_)
            if (const float d = distance(p.position, at); d <= radius && !take(d, p.order)) return;
        return;
    }
    each_cell_within(at, radius, [&](std::span<const Point> cell, float coarse) {
        for (const Point& p : cell) {
            const float dx = p.position.x - at.x, dz = p.position.z - at.z;
            if (dx * dx + dz * dz > coarse) continue;
            if (const float d = distance(p.position, at); d <= radius && !take(d, p.order)) return false;
        }
        return true;
    });
}

void SpatialGrid::all_within(Vec3 at, float radius, const std::function<Vec3(uint32_t)>& position_of,
                             std::vector<uint32_t>& out, size_t most) const {
    const size_t before = out.size();
    each_within(at, radius, position_of, [&](float, uint32_t o) {
        out.push_back(o);
        return out.size() - before <= most;
    });
}

template <class Consider, class Reach>
void SpatialGrid::nearest_rings(Vec3 at, const std::function<Vec3(uint32_t)>& position_of, Consider consider,
                                Reach reach) const {
    for (uint32_t o : loose_) consider(distance(position_of(o), at), o);
    if (nx_ == 0) return;
    if (!placeable(at)) {
        for (const Point& p : points_) consider(distance(p.position, at), p.order);
        return;
    }
    // Rings of cells around the (clamped) cell of `at`, nearest first. A ring's cells are no
    // nearer than its nearest side, and sides only get further with each ring, so the search
    // ends at the first ring whose sides are all further than the reach so far.
    const double ax = at.x, az = at.z;
    auto gap_x = [&](int cx) {
        return std::max({0.0, origin_x_ + cx * cell_ - ax, ax - (origin_x_ + (cx + 1) * cell_)});
    };
    auto gap_z = [&](int cz) {
        return std::max({0.0, origin_z_ + cz * cell_ - az, az - (origin_z_ + (cz + 1) * cell_)});
    };
    auto beyond = [&](double gx, double gz) {
        const float r = reach();
        if (!(r < kInf)) return false;
        const double bound = static_cast<double>(r) * (1 + kRelSlack) + kAbsSlack;
        return gx * gx + gz * gz > bound * bound;
    };
    const int qx = cell_x(at.x), qz = cell_z(at.z);
    const double own_gx = gap_x(qx), own_gz = gap_z(qz);
    const int max_ring = std::max({qx, nx_ - 1 - qx, qz, nz_ - 1 - qz});
    auto scan_cell = [&](int cx, int cz) {
        if (beyond(gap_x(cx), gap_z(cz))) return;
        const size_t c = static_cast<size_t>(cz) * static_cast<size_t>(nx_) + static_cast<size_t>(cx);
        for (uint32_t i = start_[c], e = start_[c + 1]; i < e; ++i)
            consider(distance(points_[i].position, at), points_[i].order);
    };
    scan_cell(qx, qz);
    for (int k = 1; k <= max_ring; ++k) {
        const bool left = qx - k >= 0, right = qx + k < nx_, down = qz - k >= 0, up = qz + k < nz_;
        // The ring's sides that lie on the grid, each no nearer than its own gap.
        bool any = false;
        if (left && !beyond(gap_x(qx - k), own_gz)) any = true;
        if (right && !beyond(gap_x(qx + k), own_gz)) any = true;
        if (down && !beyond(own_gx, gap_z(qz - k))) any = true;
        if (up && !beyond(own_gx, gap_z(qz + k))) any = true;
        if (!any) break;
        const int x0 = std::max(qx - k, 0), x1 = std::min(qx + k, nx_ - 1);
        const int z0 = std::max(qz - k + 1, 0), z1 = std::min(qz + k - 1, nz_ - 1);
        for (int cx = x0; cx <= x1; ++cx) {
            if (down) scan_cell(cx, qz - k);
            if (up) scan_cell(cx, qz + k);
        }
        for (int cz = z0; cz <= z1; ++cz) {
            if (left) scan_cell(qx - k, cz);
            if (right) scan_cell(qx + k, cz);
        }
    }
}

namespace {
// The running nearest and next nearest of a search: the earliest in search order among equally
// near ones.
struct Running {
    float best_d = kInf, next_d = kInf;
    uint32_t best = SpatialGrid::kNone;
    void consider(float d, uint32_t o) {
        if (d < best_d || (d == best_d && d < kInf && o < best)) {
            next_d = best_d;
            best_d = d;
            best = o;
        } else if (d < next_d) {
            next_d = d;
        }
    }
};
}  // namespace

uint32_t SpatialGrid::nearest(Vec3 at, const std::function<Vec3(uint32_t)>& position_of, float* second) const {
    Running run;
    // Asked for the next nearest too, the search goes on until no cell can hold a point nearer
    // than it.
    auto reach = [&] { return second ? run.next_d : run.best_d; };
    nearest_rings(at, position_of, [&](float d, uint32_t o) { run.consider(d, o); }, reach);
    if (second) *second = run.next_d;
    return run.best;
}

SpatialGrid::NearestListed SpatialGrid::nearest_listed(Vec3 at, float margin,
                                                       const std::function<Vec3(uint32_t)>& position_of,
                                                       std::vector<Near>& listed, size_t most) const {
    Running run;
    const size_t before = listed.size();
    // The points met on the way to the nearest that may be within the margin: the next nearest
    // only comes nearer as the search goes on, so one beyond the margin of it stays beyond. The
    // search looks no further than the next nearest; where it met more than `most` within the
    // margin, that is all there is to tell.
    // Each is written down and kept when within (no branch a point: in a crowd it is a toss-up).
    auto within_then = [&] { return run.next_d + margin; };
    thread_local std::vector<Near> met;  // kept: no allocation per search
    met.resize(std::max(met.size(), points_.size() + loose_.size()));
    size_t n = 0;
    nearest_rings(
        at, position_of,
        [&](float d, uint32_t o) {
            run.consider(d, o);
            met[n] = {o, d};
            n += d <= within_then() ? 1 : 0;
        },
        [&] { return run.next_d; });
    const NearestListed answer{run.best, run.best_d, run.next_d};
    const float within = within_then();
    size_t found = 0;
    for (size_t i = 0; i < n; ++i) found += met[i].distance <= within ? 1 : 0;
    if (found > most) {
        for (size_t i = 0; i < n && listed.size() - before <= most; ++i)
            if (met[i].distance <= within) listed.push_back(met[i]);
        return answer;
    }
    // Else every point within the margin, as all_within finds them.
    each_within(at, within, position_of, [&](float d, uint32_t o) {
        listed.push_back({o, d});
        return listed.size() - before <= most;
    });
    return answer;
}

bool SpatialGrid::kept_position_sought(uint32_t order, Vec3& out) const {
    auto it = std::lower_bound(by_order_.begin(), by_order_.end(), order,
                               [](const Point& q, uint32_t o) { return q.order < o; });
    if (it == by_order_.end() || it->order != order) return false;
    out = it->position;
    return true;
}

}  // namespace cs
