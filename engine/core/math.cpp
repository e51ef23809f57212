/*
 * Implements the rotation and matrix maths on plain values, with no shared state. Euler angles and
 * look directions are turned into quaternions, which rotate vectors directly or become matrix
 * columns. Products of quaternions and of matrices apply the right operand first, so the order of
 * factors matters throughout. The rotation formulas expect unit quaternions.
 */
#include "engine/core/math.h"

#include <algorithm>

namespace cs {

Quat Quat::axis_angle(Vec3 axis, float degrees) {
    Vec3 n = axis.normalized();
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(Vec3 d) {
    return axis_angle(Vec3::up(), d.y) * axis_angle(Vec3::right(), d.x) *
           axis_angle(Vec3::forward(), d.z);
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Expands q * v * inverse(q) into two cross products; a quaternion that is not unit length would
// distort the result.
Vec3 Quat::rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

namespace {
float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay in
    // range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 Quat::to_euler() const {
    // Inverse of yaw * pitch * roll: pitch from the forward axis' height, yaw from its heading,
    // roll from where the up axis ended.
    Quat q = normalized();
    Vec3 f = q.forward();
    Vec3 u = q.up();
    // A pitch of 30 gives f.y = -0.5, hence the minus. Rounding may push f.y just past 1, where
    // asin would return NaN.
    float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * kRadToDeg;
    float yaw, roll;
    if (std::abs(f.y) < 0.9999f) {
        yaw = std::atan2(f.x, f.z) * kRadToDeg;
        // Roll: the up axis against the un-rolled up axis for this yaw and pitch.
        Quat no_roll = axis_angle(Vec3::up(), yaw) * axis_angle(Vec3::right(), pitch);
        Vec3 local_up = no_roll.inverse().rotate(u);
        roll = std::atan2(-local_up.x, local_up.y) * kRadToDeg;
    } else {
        // Looking straight up or down: fold roll into yaw.
        Vec3 r = q.right();
        // Only the combined turn can be recovered here: looking down with yaw 30 and roll 10 gives
        // yaw 20, looking up gives 40.
        yaw = std::atan2(-r.z, r.x) * kRadToDeg;
        roll = 0;
    }
    return {wrap360(pitch), wrap360(yaw), wrap360(roll)};
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.length_squared() < 1e-12f) return identity();
    // The order up, then forward makes +y and +z give +x; swapping them would mirror the frame.
    Vec3 r = cross(up, f);
    if (r.length_squared() < 1e-10f) {
        // Forward parallel to up: pick any right axis.
        r = cross(Vec3::forward(), f);
        if (r.length_squared() < 1e-10f) r = Vec3::right();
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a component known not to be near zero: w here, otherwise
    // the one with the largest diagonal entry. Facing -z, the diagonal is -1, 1, -1, so the y
    // branch gets s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

float angle_between(Quat a, Quat b) {
    // The dot product is the cosine of half the angle. Its sign is dropped because q and -q are
    // the same rotation.
    float d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
    float angle = angle_between(from, to);
    // Returning early for a tiny angle also keeps the division by sin(theta) below away from zero.
    if (angle < 1e-4f || angle <= max_degrees) return to;
    float t = max_degrees / angle;
    // Spherical interpolation along the shorter arc.
    float d = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    // Negating all four components keeps the rotation but avoids going the long way round.
    if (d < 0) {
        to = {-to.x, -to.y, -to.z, -to.w};
        d = -d;
    }
    // Theta is half of `angle`, but the fraction t suits both: 30 of 90 degrees gives t = 1/3 and
    // theta = 45 degrees.
    float theta = std::acos(std::min(d, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quat{from.x * wa + to.x * wb, from.y * wa + to.y * wb, from.z * wa + to.z * wb,
                from.w * wa + to.w * wb}
        .normalized();
}

// ---- matrices ----

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    // The images of the three axes are the matrix columns.
    Vec3 x = q.rotate({1, 0, 0}), y = q.rotate({0, 1, 0}), z = q.rotate({0, 0, 1});
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::perspective(float fov_y_degrees, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fov_y_degrees * 0.5f * kDegToRad);
    Mat4 r;
    for (float& v : r.m) v = 0;
    r.m[0] = t / aspect;
    r.m[5] = t;
    // View space looks along +z: w = z, depth -1 at the near plane and 1 at the far one.
    r.m[10] = (f + n) / (f - n);
    r.m[11] = 1;
    // With n = 1 and f = 3, m[10] is 2 and m[14] is -3: z = 1 gives -1/1 = -1 and z = 3 gives 3/3
    // = 1. The planes must differ.
    r.m[14] = -2 * f * n / (f - n);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vec3 Mat4::transform_point(Vec3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Keeps the divide finite for ordinary points in the camera's own plane, where a perspective
    // matrix gives w = 0.
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    return {x / w, y / w, z / w};
}

}  // namespace cs
