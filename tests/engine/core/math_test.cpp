// Core maths: the Euler convention and its round trips, matrices against quaternions, rays.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"

namespace cs {
namespace {

void expect_near(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// The same rotation whatever the representation: it moves every axis alike.
void expect_same_rotation(Quat a, Quat b, const char* what) {
    for (Vec3 v : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}) expect_near(a.rotate(v), b.rotate(v), 2e-4f, what);
}

TEST(MathEuler, FollowsTheEnginesAxesAndOrder) {
    // A positive yaw turns forward (+z) towards +x; a positive pitch tilts forward downwards;
    // a positive roll turns up towards -x.
    expect_near(Quat::euler(0, 90, 0).forward(), {1, 0, 0}, 1e-5f, "yaw");
    expect_near(Quat::euler(90, 0, 0).forward(), {0, -1, 0}, 1e-5f, "pitch");
    expect_near(Quat::euler(0, 0, 90).up(), {-1, 0, 0}, 1e-5f, "roll");
    // Roll first, then pitch, then yaw: q = yaw * pitch * roll.
    Quat composed = Quat::axis_angle(Vec3::up(), 30) * Quat::axis_angle(Vec3::right(), 20) *
                    Quat::axis_angle(Vec3::forward(), 10);
    expect_same_rotation(Quat::euler(20, 30, 10), composed, "order");
}

TEST(MathEuler, AnglesRoundTripThroughAQuaternion) {
    // Angles as to_euler gives them back: pitch within (-90, 90) folded to [0, 360), each in
    // [0, 360).
    const Vec3 cases[] = {{0, 0, 0},     {10, 20, 30},   {350, 200, 15}, {45, 0, 0},
                          {0, 359, 0},   {80, 123, 250}, {300, 45, 90},  {5, 5, 355}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).to_euler();
        expect_near(back, e, 2e-3f, "angles");
        expect_same_rotation(Quat::euler(back), Quat::euler(e), "rotation");
    }
}

TEST(MathEuler, RotationsBeyondTheCanonicalRangeComeBackAsTheSameRotation) {
    // Pitch past 90 degrees, negative angles and straight up or down have other angle triples
    // for the same rotation; the one given back must turn every axis alike.
    const Vec3 cases[] = {{120, 30, 0}, {-30, -45, -10}, {90, 40, 0}, {270, 10, 0}, {180, 0, 0}, {720, 370, -360}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).to_euler();
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0);
            EXPECT_LT(a, 360);
        }
        expect_same_rotation(Quat::euler(back), Quat::euler(e), "rotation");
    }
}

TEST(MathMatrix, AgreesWithQuaternionsAndComposesTranslationRotationScale) {
    Quat q = Quat::euler(25, 70, -15);
    Mat4 r = Mat4::rotation(q);
    for (Vec3 v : {Vec3{1, 2, 3}, Vec3{-4, 0.5f, 2}}) expect_near(r.transform_point(v), q.rotate(v), 1e-5f, "rotation");
    Vec3 t{5, -2, 8}, s{2, 3, 0.5f};
    Vec3 p{1, 1, 1};
    expect_near(Mat4::trs(t, q, s).transform_point(p), t + q.rotate(scale(s, p)), 1e-4f, "trs");
    Mat4 id;
    expect_near((id * Mat4::translation(t)).transform_point(p), p + t, 1e-6f, "identity");
    // The projection maps the near and far planes on the view axis to depths -1 and 1.
    Mat4 proj = Mat4::perspective(60, 16.0f / 9, 0.5f, 100);
    EXPECT_NEAR(proj.transform_point({0, 0, 0.5f}).z, -1, 1e-4);
    EXPECT_NEAR(proj.transform_point({0, 0, 100}).z, 1, 1e-4);
}

TEST(MathRay, PointsLieAlongTheDirection) {
    Ray ray{{1, 2, 3}, Vec3{0, 0, 1}};
    expect_near(ray.at(0), {1, 2, 3}, 0, "origin");
    expect_near(ray.at(4.5f), {1, 2, 7.5f}, 1e-6f, "along");
}

}  // namespace
}  // namespace cs
