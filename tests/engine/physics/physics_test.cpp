#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/physics/physics.h"
#include "engine/picking/screen_ray.h"
#include "engine/view/camera.h"
#include "engine/scene/content_library.h"

namespace cs {
namespace {

// The distances expected below rest on a step of 0.02 s: 100 steps at 5 units/s make 10 units.
constexpr float kStep = Time::kFixedStep;

// Keeps each enter report, repeats included, so the size of the list counts contacts. It holds
// references rather than pointers, and tests compare them through get().
struct TriggerLog : Behaviour {
    std::vector<ObjectRef> others;
    void on_trigger_enter(SceneObject& other) override { others.push_back(other.ref()); }
};

// Leaves the sphere at its default radius, which the contact cases below count on being 0.5. By
// default the ball is solid and falls.
SceneObject* ball(World& w, Vec3 at, float mass, bool trigger = false, bool gravity = true) {
    SceneObject* o = w.create("ball");
    o->set_position(at);
    o->add_component<CollisionSphere>()->trigger = trigger;
    auto* b = o->add_component<PhysicsBody>();
    b->mass = mass;
    b->use_gravity = gravity;
    return o;
}

// Has no PhysicsBody, so it stays where code puts it.
SceneObject* box(World& w, Vec3 at, Vec3 size) {
    SceneObject* o = w.create("box");
    o->set_position(at);
    o->add_component<CollisionBox>()->size = size;
    return o;
}

class LaunchByForce : public ::testing::TestWithParam<float> {};

TEST_P(LaunchByForce, OneForceGivesForceTimesStepOverMassThenFalls) {
    const float mass = GetParam();
    World w;
    SceneObject* o = ball(w, {0, 10, 0}, mass);
    auto* body = o->get_component<PhysicsBody>();
    body->add_force({0, 120, 550});
    w.step(kStep);
    Vec3 v1 = body->velocity();
    EXPECT_NEAR(v1.x, 0, 1e-5);
    EXPECT_NEAR(v1.y, 120 * kStep / mass + Physics::kGravity * kStep, 1e-4);
    EXPECT_NEAR(v1.z, 550 * kStep / mass, 1e-4);
    Vec3 p1 = o->position();
    // The step moves the object with the velocity it has just updated, not the old one: at 11
    // units/s it is already 0.22 along after the first step.
    EXPECT_NEAR(p1.z, v1.z * kStep, 1e-4);  // the object follows its body

    // The force acted once: later steps only add gravity.
    w.step(kStep);
    Vec3 v2 = body->velocity();
    EXPECT_NEAR(v2.z, v1.z, 1e-4);
    EXPECT_NEAR(v2.y, v1.y + Physics::kGravity * kStep, 1e-4);
    EXPECT_NEAR(o->position().z - p1.z, v2.z * kStep, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Masses, LaunchByForce, ::testing::Values(0.1f, 1.0f, 2.5f));

TEST(Physics, TimeScaleZeroFreezesBodies) {
    World w;
    SceneObject* o = ball(w, {0, 10, 0}, 1);
    auto* body = o->get_component<PhysicsBody>();
    body->set_velocity({1, 2, 3});
    w.set_time_scale(0);
    for (int i = 0; i < 20; ++i) w.step(kStep);
    EXPECT_EQ(o->position(), Vec3(0, 10, 0));
    // The freeze holds back motion but keeps the velocity, so the ball moves again in the first
    // step after the time scale returns to 1.
    EXPECT_NEAR(body->velocity().z, 3, 1e-6);
    w.set_time_scale(1);
    w.step(kStep);
    EXPECT_GT(o->position().z, 0);
}

TEST(Physics, BodyWithoutGravityKeepsItsVelocity) {
    World w;
    SceneObject* o = ball(w, {0, 0, 0}, 1, false, false);
    o->get_component<PhysicsBody>()->set_velocity({0, 0, 5});
    for (int i = 0; i < 10; ++i) w.step(kStep);
    EXPECT_NEAR(o->position().y, 0, 1e-5);
    // Ten steps of 0.02 s at 5 units/s make 1 unit, so neither drag nor gravity has touched the
    // body.
    EXPECT_NEAR(o->position().z, 1.0, 1e-3);
}

struct TriggerCase {
    const char* name;
    Vec3 start;     // of a weightless trigger ball of radius 0.5 flying along +z at 5 units/s
    int contacts;   // with a unit box at the origin
};

// Test names in the runner's list show the case's name, not its bytes.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class TriggerContacts : public ::testing::TestWithParam<TriggerCase> {};

// Through the middle, the ball touches the box from z = -1 to z = 1, which at 0.1 a step is about
// 20 steps. The log must still hold one entry, so a contact is reported when it starts and not
// again while it lasts.
TEST_P(TriggerContacts, ReportEachStartOfTouchingOnce) {
    const TriggerCase& c = GetParam();
    World w;
    SceneObject* target = box(w, {0, 0, 0}, {1, 1, 1});
    SceneObject* arrow = ball(w, c.start, 1, true, false);
    auto* log = arrow->add_component<TriggerLog>();
    arrow->get_component<PhysicsBody>()->set_velocity({0, 0, 5});
    for (int i = 0; i < 100; ++i) w.step(kStep);  // 10 units: through the box and out
    // Stops here on a wrong count, so the loop below never passes merely because the list is empty
    // when it should not be.
    ASSERT_EQ(static_cast<int>(log->others.size()), c.contacts);
    for (auto& r : log->others) EXPECT_EQ(r.get(), target);
    // A trigger has no contact response: it flew straight through.
    EXPECT_NEAR(arrow->position().z, c.start.z + 10, 1e-2);
}

// The box's edge is at 0.5, 0.5. A ball centred at 0.6, 0.6 is about 0.14 from it and touches, its
// radius being 0.5. At 0.9, 0.9 the distance is about 0.57, just out of reach, though on each axis
// alone the gap is only 0.4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerContacts,
    ::testing::Values(TriggerCase{"through_the_middle", {0, 0, -5}, 1},
                      TriggerCase{"grazing_an_edge", {0.6f, 0.6f, -5}, 1},
                      // Bounding boxes overlap here, the shapes never do.
                      TriggerCase{"past_a_corner", {0.9f, 0.9f, -5}, 0}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// Contacts that start in the same step are reported in the order the triggers were created,
// whatever the objects' places in memory: a battle plays the same in every run.
TEST(Physics, TriggerStartsOfOneStepComeInCreationOrder) {
    struct Entered : Behaviour {
        std::vector<int>* log = nullptr;
        int index = 0;
        void on_trigger_enter(SceneObject&) override { log->push_back(index); }
    };
    for (int spacing : {0, 1, 7}) {
        World w;
        std::vector<int> log, expected;
        std::vector<std::unique_ptr<char[]>> padding;  // moves the objects' addresses about
        for (int i = 0; i < 24; ++i) {
            SceneObject* t = w.create("trigger " + std::to_string(i));
            t->set_position({3.0f * static_cast<float>(i), 0, 0});  // apart: each touches only the box
            t->add_component<CollisionSphere>()->trigger = true;
            auto* e = t->add_component<Entered>();
            e->log = &log;
            e->index = i;
            expected.push_back(i);
            for (int k = 0; k < spacing * (i % 5); ++k) padding.emplace_back(new char[64 * static_cast<size_t>(k + 1)]);
        }
        box(w, {36, 0, 0}, {80, 1, 1});
        w.step(kStep);
        EXPECT_EQ(log, expected) << "spacing " << spacing;
    }
}

TEST(Physics, TriggerFallingOnGroundReportsOnceAndBoxOnItDoesNot) {
    World w;
    SceneObject* ground = w.create("ground");
    ground->add_component<CollisionGround>();
    // Its underside lies exactly at y = 0. Neither it nor the ground is a trigger, so their
    // touching must not be reported.
    SceneObject* crate = box(w, {3, 0.5f, 0}, {1, 1, 1});  // a solid resting on the ground
    auto* crate_log = crate->add_component<TriggerLog>();
    SceneObject* arrow = ball(w, {0, 2, 0}, 1, true);
    auto* log = arrow->add_component<TriggerLog>();
    for (int i = 0; i < 100; ++i) w.step(kStep);
    ASSERT_EQ(log->others.size(), 1u);
    EXPECT_EQ(log->others[0].get(), ground);
    EXPECT_TRUE(crate_log->others.empty());
    EXPECT_LT(arrow->position().y, -1);  // fell through: triggers do not rest
}

// Solids moved by code meet a resting body as well as a moving one: here the body stands still
// (no gravity) and only the pusher moves, among other moved solids that overlap each other.
TEST(Physics, SolidMovedByCodePushesARestingBody) {
    // The pusher travels from x = -3 to x = 1. Its front face reaches the ball's near side, at x =
    // -0.5, after 40 of the 80 steps, and the rest of the way has to move the ball.
    World w;
    SceneObject* resting = ball(w, {0, 0, 0}, 1, false, false);
    SceneObject* pusher = box(w, {-3, 0, 0}, {1, 1, 1});
    std::vector<SceneObject*> crowd;
    // Spaced 0.4 apart and 1 wide, these overlap each other. The nearest one ends at z = 2.5, well
    // clear of the ball, so only the pusher can have moved it.
    for (int i = 0; i < 6; ++i) crowd.push_back(box(w, {-3, 0, 3 + 0.4f * static_cast<float>(i)}, {1, 1, 1}));
    for (int i = 0; i < 10; ++i) w.step(kStep);  // the ball settles out of the moving set
    EXPECT_EQ(resting->position(), Vec3(0, 0, 0));
    for (int i = 1; i <= 80; ++i) {
        pusher->set_position({-3 + 0.05f * static_cast<float>(i), 0, 0});
        for (SceneObject* c : crowd) c->set_position(c->position() + Vec3{0.05f, 0, 0});
        w.step(kStep);
    }
    EXPECT_GT(resting->position().x, 0.5f) << "the ball was pushed ahead of the box";
    // 80 moves of 0.05 from -3 end at 1. Overlapping solids must not push each other off that
    // line, and the tolerance covers the rounding of the repeated additions.
    for (SceneObject* c : crowd) EXPECT_NEAR(c->position().x, 1, 1e-4) << "solids moved by code go where they are put";
}

// Solids that stood still for a while (their boxes settled) and then move, one step or between
// steps, are found where they are: by rays, with and without a body about, and by a resting
// trigger that comes later and that they are moved onto.
TEST(Physics, SolidsThatStoodStillAreFoundWhereTheyMoveTo) {
    World w;
    std::vector<SceneObject*> solids;
    for (int i = 0; i < 8; ++i) solids.push_back(box(w, {static_cast<float>(i) * 3, 0, 0}, {1, 1, 1}));
    SceneObject* ball_about = nullptr;
    auto& physics = w.service<Physics>();
    auto hit_at = [&](float x, float z) -> SceneObject* {
        RayHit hit;
        return physics.raycast({x, 10, z}, {0, -1, 0}, hit) ? hit.object.get() : nullptr;
    };
    for (int i = 0; i < 5; ++i) w.step(kStep);
    for (int round = 1; round <= 8; ++round) {
        if (round == 5) ball_about = ball(w, {-30, 0, 0}, 1, false, false);  // a body far away
        // Every other solid moves, by a jump or in short steps; the rest keep standing.
        const int moves = round % 2 ? 1 : 5;
        for (int m = 0; m < moves; ++m) {
            for (size_t i = 0; i < solids.size(); i += 2) {
                const Vec3 was = solids[i]->position();
                solids[i]->set_position(was + Vec3{0, 0, 2.0f / static_cast<float>(moves)});
                EXPECT_EQ(hit_at(was.x, solids[i]->position().z + 0.45f), solids[i]) << "round " << round;
                if (moves == 1) {
                    EXPECT_EQ(hit_at(was.x, was.z), nullptr) << "round " << round;
                }
            }
            w.step(kStep);
        }
        for (int i = 0; i < 3; ++i) w.step(kStep);
        for (size_t i = 0; i < solids.size(); ++i)
            EXPECT_EQ(hit_at(solids[i]->position().x, solids[i]->position().z), solids[i]) << "round " << round;
    }
    ASSERT_NE(ball_about, nullptr);
    w.destroy(ball_about);
    w.step(kStep);
    solids[1]->set_position({30, 0, 10.5f});  // a standing solid moved onto the sensor to come
    w.step(kStep);
    SceneObject* sensor = ball(w, {30, 0, 10}, 1, true, false);
    auto* log = sensor->add_component<TriggerLog>();
    w.step(kStep);
    ASSERT_EQ(log->others.size(), 1u);
    EXPECT_EQ(log->others[0].get(), solids[1]);
}

// A solid takes the scale of its object, also when that changes later through its own scale or
// a parent's, and when it moves under a parent of another scale.
TEST(Physics, SolidsFollowScaleChangesOfTheirObjectsAndParents) {
    World w;
    SceneObject* holder = w.create("holder");
    SceneObject* crate = box(w, {0, 0, 0}, {1, 1, 1});
    crate->set_parent(holder, false);
    // Gives the height of the solid above the origin by a ray cast down from y = 10, or -100 on a
    // miss, a value no expected height comes near.
    auto top = [&] {
        RayHit hit;
        return w.service<Physics>().raycast({0, 10, 0}, {0, -1, 0}, hit) ? hit.point.y : -100.0f;
    };
    w.step(kStep);
    EXPECT_NEAR(top(), 0.5f, 1e-3);
    crate->set_local_scale({2, 2, 2});
    // No step runs between the change of scale and the ray, so the query itself must see the new
    // size. Half the unit box times 2 is 1, and the parent's 3 then makes it 3.
    EXPECT_NEAR(top(), 1.0f, 1e-3);
    holder->set_local_scale({3, 3, 3});
    EXPECT_NEAR(top(), 3.0f, 1e-3);
    SceneObject* small = w.create("small");
    small->set_local_scale({0.5f, 0.5f, 0.5f});
    crate->set_parent(small, false);  // the local scale of 2 stays: half of it shows
    EXPECT_NEAR(top(), 0.5f, 1e-3);
    w.step(kStep);
    // Asked again after a step, as the step must not bring back an older scale: 0.5 * 2 * 0.5 is
    // still 0.5.
    EXPECT_NEAR(top(), 0.5f, 1e-3);
}

// Hiding an object takes effect for rays at once, without a step. Destroying one is checked only
// after the next step.
TEST(Physics, HiddenOrRemovedObjectsHaveNoPresence) {
    World w;
    SceneObject* target = box(w, {0, 0, 0}, {1, 1, 1});
    RayHit hit;
    auto& physics = w.service<Physics>();
    ASSERT_TRUE(physics.raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object.get(), target);

    target->set_active(false);
    EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}, hit));
    SceneObject* arrow = ball(w, {0, 0, -2}, 1, true, false);
    auto* log = arrow->add_component<TriggerLog>();
    arrow->get_component<PhysicsBody>()->set_velocity({0, 0, 5});
    // 40 steps carry the arrow 4 units, from z = -2 to z = 2, right through the place of the
    // hidden box.
    for (int i = 0; i < 40; ++i) w.step(kStep);
    EXPECT_TRUE(log->others.empty());

    target->set_active(true);
    EXPECT_TRUE(physics.raycast({0, 5, 0}, {0, -1, 0}, hit));
    w.destroy(target);
    w.step(kStep);
    EXPECT_FALSE(physics.raycast({0, 5, 0}, {0, -1, 0}, hit));
    // Counts what physics itself still holds, so a destroyed object left behind there would show
    // even if rays missed it.
    EXPECT_EQ(physics.object_count(), 1u);  // the arrow
}

TEST(Physics, KinematicBodyParentedToAnObjectMovesWithIt) {
    World w;
    SceneObject* carrier = w.create("carrier");
    SceneObject* stuck = box(w, {0, 0, 0}, {1, 1, 1});
    auto* body = stuck->add_component<PhysicsBody>();
    body->set_velocity({0, 0, 4});
    // This step moves the box about 0.08 along z and lets gravity act on it, which is why its
    // resting place is read back below instead of being assumed.
    w.step(kStep);
    body->set_velocity({});
    body->set_kinematic(true);
    stuck->set_parent(carrier, true);
    Vec3 before = stuck->position();
    for (int i = 0; i < 10; ++i) w.step(kStep);
    EXPECT_EQ(stuck->position(), before);  // kinematic: no gravity, no drift

    // Only the parent is moved, and the child's solid has to follow. The two rays check both ends
    // of the move: the box is found 10 further along x and is no longer at its old place.
    carrier->set_position({10, 0, 0});
    w.step(kStep);
    RayHit hit;
    ASSERT_TRUE(w.service<Physics>().raycast(before + Vec3{10, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object.get(), stuck);
    EXPECT_FALSE(w.service<Physics>().raycast(before + Vec3{0, 5, 0}, {0, -1, 0}, hit));
}

struct ScreenRayCase {
    const char* name;
    Vec3 camera;
    Vec3 euler;
    Vec3 expected;  // where the ray through the screen centre meets the ground
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct.
void PrintTo(const ScreenRayCase& c, std::ostream* os) { *os << c.name; }

class ScreenCentreRay : public ::testing::TestWithParam<ScreenRayCase> {};

TEST_P(ScreenCentreRay, HitsTheGroundWhereTheCameraLooks) {
    const ScreenRayCase& c = GetParam();
    World w;
    // Makes 400, 300 the screen's centre, so the ray runs along the camera's view direction and
    // the expected points follow from the angles alone.
    w.set_screen_size({800, 600});
    SceneObject* cam = w.create("Main Camera");
    cam->set_position(c.camera);
    cam->set_euler(c.euler);
    cam->add_component<CameraView>();
    SceneObject* ground = w.create("ground");
    ground->set_tag("Battle ground");
    ground->add_component<CollisionGround>();
    // A flying arrow in the way is a trigger: the ray passes through it.
    SceneObject* arrow = ball(w, lerp(c.camera, c.expected, 0.5f), 1, true, false);
    (void)arrow;

    RayHit hit;
    ASSERT_TRUE(raycast_from_screen(w, {400, 300}, hit));
    EXPECT_EQ(hit.object.get(), ground);
    EXPECT_NEAR(hit.point.x, c.expected.x, 1e-3);
    EXPECT_NEAR(hit.point.y, c.expected.y, 1e-3);
    EXPECT_NEAR(hit.point.z, c.expected.z, 1e-3);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5);
    Ray ray = cam->get_component<CameraView>()->screen_point_to_ray({400, 300});
    // Measured from the origin the camera gives its ray, so the check does not assume that rays
    // start at the camera's position.
    EXPECT_NEAR(hit.distance, distance(ray.origin, c.expected), 1e-3);

    // A solid in the way is hit first.
    box(w, lerp(c.camera, c.expected, 0.5f), {1, 1, 1});
    // The new box counts without a step in between. It stands halfway along the ray, so it is
    // nearer than the ground.
    ASSERT_TRUE(raycast_from_screen(w, {400, 300}, hit));
    EXPECT_NE(hit.object.get(), ground);
}

// At a pitch of 45 degrees a camera 10 up meets the ground 10 ahead, hence the starts at z = -10
// and x = -10. A turn of 90 degrees swings forward from +z to +x.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenCentreRay,
                         ::testing::Values(ScreenRayCase{"straight_down", {3, 10, 4}, {90, 0, 0}, {3, 0, 4}},
                                           ScreenRayCase{"tilted", {0, 10, -10}, {45, 0, 0}, {0, 0, 0}},
                                           ScreenRayCase{"tilted_and_turned", {-10, 10, 0}, {45, 90, 0}, {0, 0, 0}}),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(Physics, RayStopsAtMaxDistanceAndMissesWithoutMainCamera) {
    World w;
    box(w, {0, 0, 10}, {2, 2, 2});
    RayHit hit;
    auto& physics = w.service<Physics>();
    // The box is 2 deep around z = 10, so its near face is at 9: a reach of 8.5 falls short and
    // 9.5 gets there.
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit, 8.5f));
    ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, hit, 9.5f));
    EXPECT_NEAR(hit.distance, 9, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1, 1e-5);
    // This world has no camera, so a ray from the screen has to report a miss instead of failing
    // some other way.
    EXPECT_FALSE(raycast_from_screen(w, {0, 0}, hit));
}

TEST(Physics, ObjectWithSolidAndTriggerVolumesIsHitOnlyOnItsSolidPart) {
    World w;
    SceneObject* unit = box(w, {0, 0, 0}, {1, 1, 1});
    auto* reach = unit->add_component<CollisionSphere>();
    reach->radius = 3;
    reach->trigger = true;
    RayHit hit;
    ASSERT_TRUE(w.service<Physics>().raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.object.get(), unit);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);  // the box top, not the sphere at 3
    // At x = 2 the ray runs through the trigger sphere of radius 3 but passes the box, which ends
    // at 0.5.
    EXPECT_FALSE(w.service<Physics>().raycast({2, 10, 0}, {0, -1, 0}, hit));

    // Its trigger part reports a solid crossing it; its solid part alone would not reach.
    auto* log = unit->add_component<TriggerLog>();
    // Spans x from 2.25 to 2.75, inside the sphere and far from the unit's own box. Neither object
    // has a body, so the overlap must be found without one.
    SceneObject* rock = box(w, {2.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    w.step(kStep);
    ASSERT_EQ(log->others.size(), 1u);
    EXPECT_EQ(log->others[0].get(), rock);
}

// The component is JSON text put into the scene as it stands, and the needle is a piece of the
// message the load has to log.
struct BadData {
    const char* component;
    const char* needle;
};

void PrintTo(const BadData& c, std::ostream* os) { *os << c.component; }

class BadPhysicsData : public ::testing::TestWithParam<BadData> {};

// A bad value must refuse the whole scene: one error is logged, naming the value, and no object
// stays in the world, not even the one that held the component.
TEST_P(BadPhysicsData, StopsTheLoadWithOneLine) {
    register_engine_types();
    World w;
    // The directory need not exist, because the scene is handed over as text.
    ContentLibrary lib("/nonexistent");
    // The log is shared by the whole process, so errors from earlier tests would otherwise be
    // counted here.
    Log::clear();
    std::string scene = std::string(R"({"objects": [{"name": "thing", "components": [)") + GetParam().component +
                        "]}]}";
    EXPECT_FALSE(lib.load_scene_text(w, scene, "bad.json"));
    int errors = 0;
    for (auto& l : Log::lines()) errors += l.level == LogLevel::error;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(Log::contains(GetParam().needle)) << lib.last_error();
    EXPECT_EQ(w.object_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPhysicsData,
    ::testing::Values(BadData{R"({"type": "CollisionSphere", "radius": -1})", "radius -1 is negative"},
                      BadData{R"({"type": "CollisionBox", "size": [1, -2, 1]})", "is negative"},
                      BadData{R"({"type": "CollisionCapsule", "radius": -0.5})", "radius -0.5 is negative"},
                      BadData{R"({"type": "PhysicsBody", "mass": 0})", "mass 0 is not above 0"},
                      BadData{R"({"type": "PhysicsBody", "mass": -3, "kinematic": true})", "mass -3 is negative"},
                      BadData{R"({"type": "NavAgent", "radius": -1})", "radius -1 is below 0.05"},
                      BadData{R"({"type": "NavAgent", "radius": 0})", "radius 0 is below 0.05"},
                      BadData{R"({"type": "CameraView", "nearPlane": 0})", "near plane 0"}));

TEST(Physics, GoodDataLoadsAndKinematicBodyNeedsNoMass) {
    register_engine_types();
    World w;
    ContentLibrary lib("/nonexistent");
    EXPECT_TRUE(lib.load_scene_text(
        w, R"({"objects": [{"name": "arrow", "components": [{"type": "PhysicsBody", "mass": 0, "kinematic": true},
              {"type": "CollisionCapsule", "radius": 0.1, "height": 1, "trigger": true}]}]})",
        "good.json"))
        << lib.last_error();
}

}  // namespace
}  // namespace cs
