#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

namespace cs {
namespace {

constexpr float kFrame = 0.05f;

// A 40 x 40 field at y = 0 around the origin, built in code.
class Field : public ::testing::Test {
protected:
    World w;
    void SetUp() override {
        SceneObject* ground = w.create("ground");
        ground->add_component<NavWalkable>()->size = {40, 40};
    }
    SceneObject* wall(Vec3 at, Vec3 size) {
        SceneObject* o = w.create("wall");
        o->set_position(at);
        o->add_component<CollisionBox>()->size = size;
        o->add_component<NavObstacle>();
        return o;
    }
    NavAgent* agent(Vec3 at, float stopping = 0) {
        SceneObject* o = w.create("unit");
        o->set_position(at);
        auto* a = o->add_component<NavAgent>();
        a->stopping_distance = stopping;
        return a;
    }
    static float flat_distance(Vec3 a, Vec3 b) { return distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z}); }
};

class WalkAround : public Field, public ::testing::WithParamInterface<float> {};

TEST_P(WalkAround, AgentGoesAroundAWallAndStopsWithinStoppingDistance) {
    const float stopping = GetParam();
    wall({0, 1.5f, 0}, {12, 3, 1});
    NavAgent* a = agent({0, 0, -8}, stopping);
    const Vec3 goal{0, 0, 8};
    a->set_destination(goal);
    float widest = 0;
    int frames = 0;
    for (; frames < 600; ++frames) {
        w.step(kFrame);
        Vec3 p = a->object().position();
        // Never in the wall: the agent's centre keeps about its radius (0.5) from it.
        float dx = std::max(std::fabs(p.x) - 6, 0.0f), dz = std::max(std::fabs(p.z) - 0.5f, 0.0f);
        ASSERT_GT(std::sqrt(dx * dx + dz * dz), 0.4f) << p.x << " " << p.z;
        if (std::fabs(p.z) < 1) widest = std::max(widest, std::fabs(p.x));
        if (frames > 10 && a->velocity() == Vec3{}) break;
    }
    ASSERT_LT(frames, 600) << "never arrived";
    EXPECT_GT(widest, 6.0f);  // crossed the wall's line beyond its end
    Vec3 end = a->object().position();
    float left = flat_distance(end, goal);
    EXPECT_LE(left, std::max(stopping, 0.1f) + 0.05f);
    EXPECT_GT(left, stopping - 0.5f);  // it stopped advancing once in range
    EXPECT_LE(a->remaining_distance(), std::max(stopping, 0.1f) + 0.05f);
    // And it stays.
    for (int i = 0; i < 20; ++i) w.step(kFrame);
    EXPECT_LT(flat_distance(a->object().position(), end), 1e-3);
    EXPECT_EQ(a->velocity(), Vec3{});
}

INSTANTIATE_TEST_SUITE_P(StoppingDistances, WalkAround, ::testing::Values(0.0f, 2.0f));

TEST_F(Field, StopHoldsResumeGoesOnAndHeadingFollowsMotion) {
    NavAgent* a = agent({-10, 0, 0});
    a->set_destination({10, 0, 0});
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    SceneObject& o = a->object();
    EXPECT_GT(o.forward().x, 0.95f);  // turned to walk along +x
    EXPECT_GT(a->velocity().x, 1);

    a->stop();
    w.step(kFrame);
    Vec3 held = o.position();
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_TRUE(a->is_stopped());
    EXPECT_LT(distance(o.position(), held), 1e-4);
    EXPECT_EQ(a->velocity(), Vec3{});

    a->resume();
    for (int i = 0; i < 10; ++i) w.step(kFrame);
    EXPECT_GT(o.position().x, held.x + 0.5f);
    for (int i = 0; i < 300; ++i) w.step(kFrame);
    EXPECT_LT(flat_distance(o.position(), {10, 0, 0}), 0.2f);
}

TEST_F(Field, StopAndResumeInOneFrameKeepsWalking) {
    // A unit may resume and stop its agent in the same frame; only the last word counts.
    NavAgent* a = agent({-10, 0, 0});
    a->set_destination({10, 0, 0});
    for (int i = 0; i < 20; ++i) {
        a->stop();
        a->resume();
        w.step(kFrame);
    }
    EXPECT_GT(a->object().position().x, -8);
    for (int i = 0; i < 20; ++i) {
        a->resume();
        a->stop();
        w.step(kFrame);
    }
    Vec3 p = a->object().position();
    w.step(kFrame);
    EXPECT_LT(distance(a->object().position(), p), 1e-4);
}

TEST_F(Field, TimeScaleZeroFreezesAgents) {
    NavAgent* a = agent({-10, 0, 0});
    a->set_destination({10, 0, 0});
    for (int i = 0; i < 10; ++i) w.step(kFrame);
    Vec3 p = a->object().position();
    w.set_time_scale(0);
    for (int i = 0; i < 50; ++i) w.step(kFrame);
    EXPECT_EQ(a->object().position(), p);
    w.set_time_scale(1);
    w.step(kFrame);
    EXPECT_GT(a->object().position().x, p.x);
}

TEST_F(Field, OffMeshSpawnAndDestinationSnapToTheMesh) {
    NavAgent* a = agent({0, 5, 50});  // beyond the far edge, in the air
    w.step(kFrame);
    Vec3 p = a->object().position();
    EXPECT_NEAR(p.y, 0, 0.05f);
    EXPECT_GT(p.z, 18);
    EXPECT_LE(p.z, 20);

    a->set_destination({-80, 0, 0});  // far off the left edge
    EXPECT_NEAR(a->destination().x, -19.5f, 0.5f);
    for (int i = 0; i < 400; ++i) w.step(kFrame);
    EXPECT_LT(flat_distance(a->object().position(), a->destination()), 0.2f);
    EXPECT_EQ(a->velocity(), Vec3{});
}

TEST_F(Field, DestinationInsideAnObstacleEndsOutsideIt) {
    wall({0, 1.5f, 0}, {4, 3, 4});
    NavAgent* a = agent({0, 0, -10}, 0);
    a->set_destination({0.5f, 0, -1});  // inside, nearest to the side facing the agent
    for (int i = 0; i < 300; ++i) w.step(kFrame);
    Vec3 p = a->object().position();
    EXPECT_FALSE(std::fabs(p.x) < 2 && std::fabs(p.z) < 2);
    EXPECT_LT(flat_distance(p, {0.5f, 0, -2.5f}), 0.3f);  // outside that side, where it batters from
}

TEST_F(Field, ObjectMovedByCodeIsPlacedThereOnTheCrowd) {
    NavAgent* a = agent({-10, 0, 0});
    a->set_destination({-10, 0, 10});
    w.step(kFrame);
    a->object().set_position({10, 0, 0});
    w.step(kFrame);
    EXPECT_LT(flat_distance(a->object().position(), {10, 0, 0}), 0.3f);
    for (int i = 0; i < 400; ++i) w.step(kFrame);
    EXPECT_LT(flat_distance(a->object().position(), {-10, 0, 10}), 0.2f);
}

TEST_F(Field, AnArrivedAgentPushedOutOfReachWalksBack) {
    NavAgent* a = agent({-10, 0, 0}, 1.0f);
    a->set_destination({-10, 0, 8});
    for (int i = 0; i < 400; ++i) w.step(kFrame);
    ASSERT_LT(flat_distance(a->object().position(), {-10, 0, 8}), 1.05f);
    a->object().set_position({-10, 0, 4});  // shoved 3 further away
    for (int i = 0; i < 10; ++i) {
        w.step(kFrame);
        a->set_destination({-10, 0, 8});  // asked again every frame, as units do
    }
    for (int i = 0; i < 300; ++i) w.step(kFrame);
    EXPECT_LT(flat_distance(a->object().position(), {-10, 0, 8}), 1.05f);
}

TEST_F(Field, AgentsPassEachOtherWithoutOverlapping) {
    NavAgent* a = agent({-8, 0, 0});
    NavAgent* b = agent({8, 0, 0});
    a->set_destination({8, 0, 0});
    b->set_destination({-8, 0, 0});
    float closest = 100;
    for (int i = 0; i < 300; ++i) {
        w.step(kFrame);
        closest = std::min(closest, flat_distance(a->object().position(), b->object().position()));
    }
    EXPECT_GT(closest, 0.9f);  // two radii of 0.5, a little give allowed
    EXPECT_LT(flat_distance(a->object().position(), {8, 0, 0}), 0.5f);
    EXPECT_LT(flat_distance(b->object().position(), {-8, 0, 0}), 0.5f);
}

// A large crowd that moves every other frame: in between, walkers carry on along their
// velocities (every frame shows them further on), a stopped one stands, and both the walkers and
// the crowd's own steering still bring everyone to their destinations without overlapping.
TEST_F(Field, ACrowdMovingEveryOtherFrameCarriesWalkersBetweenItsMoves) {
    Data settings = Data::object();
    settings["navigation"] = Data{{"large_crowd", Data{{"from_agents", 2}, {"update_every", 2}}}};
    w.set_scene_settings(settings);
    NavAgent* a = agent({-8, 0, 0});
    NavAgent* b = agent({8, 0, 0});
    NavAgent* c = agent({0, 0, 8});
    a->set_destination({8, 0, 0});
    b->set_destination({-8, 0, 0});
    c->set_destination({0, 0, -8});
    float closest = 100;
    for (int i = 0; i < 20; ++i) {
        Vec3 before = c->object().position();
        w.step(kFrame);
        if (i >= 4) {
            EXPECT_GT(distance(c->object().position(), before), 0.05f) << "frame " << i;
        }
    }
    c->stop();
    w.step(kFrame);
    Vec3 held = c->object().position();
    for (int i = 0; i < 5; ++i) w.step(kFrame);
    EXPECT_LT(distance(c->object().position(), held), 1e-4) << "a stopped agent stands between the crowd's moves too";
    EXPECT_EQ(c->velocity(), Vec3{});
    c->resume();
    for (int i = 0; i < 300; ++i) {
        w.step(kFrame);
        closest = std::min(closest, flat_distance(a->object().position(), b->object().position()));
    }
    EXPECT_GT(closest, 0.9f);
    EXPECT_LT(flat_distance(a->object().position(), {8, 0, 0}), 0.5f);
    EXPECT_LT(flat_distance(b->object().position(), {-8, 0, 0}), 0.5f);
    EXPECT_LT(flat_distance(c->object().position(), {0, 0, -8}), 0.5f);
}

// A large crowd sent to one point settles around it: those that press on others already standing
// there stand as well, instead of pushing on for ever; all stand still, gathered at the point.
TEST_F(Field, ACrowdSentToOnePointSettlesAroundIt) {
    Data settings = Data::object();
    settings["navigation"] = Data{{"large_crowd", Data{{"from_agents", 2}, {"arrive_against_others", true}}}};
    w.set_scene_settings(settings);
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 16; ++i) {
        NavAgent* a = agent({-12.0f + 1.5f * static_cast<float>(i % 8), 0, -12.0f - 1.5f * static_cast<float>(i / 8)}, 1);
        a->set_destination({5, 0, 5});
        agents.push_back(a);
    }
    for (int i = 0; i < 400; ++i) w.step(kFrame);
    std::vector<Vec3> at;
    for (NavAgent* a : agents) {
        EXPECT_EQ(a->velocity(), Vec3{}) << "standing";
        // Two columns of eight came from one side: they stand queued on that side of the point.
        EXPECT_LT(flat_distance(a->object().position(), {5, 0, 5}), 8.0f);
        at.push_back(a->object().position());
    }
    for (int i = 0; i < 40; ++i) w.step(kFrame);
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_LT(distance(agents[i]->object().position(), at[i]), 0.3f) << "the crowd has come to rest";
}

// The thinnest agents the settings take, in a large crowd of agents as thin (whose neighbour
// grid is sized by them), still walk to where they are sent.
TEST_F(Field, TheThinnestAgentsTheSettingsTakeWalkInALargeCrowd) {
    Data settings = Data::object();
    settings["navigation"] = Data{{"agent_radius", 0.05}, {"large_crowd", Data{{"from_agents", 1}, {"query_range", 0.1}}}};
    ASSERT_EQ(check_navigation_settings(settings), "");
    w.set_scene_settings(settings);
    NavAgent* a = agent({-8, 0, 0});
    a->radius = 0.05f;
    a->set_destination({8, 0, 0});
    for (int i = 0; i < 200; ++i) w.step(kFrame);
    EXPECT_LT(flat_distance(a->object().position(), {8, 0, 0}), 0.5f);
    // Thinner agents are not taken: the crowd could not steer them.
    a->radius = 0;
    EXPECT_NE(a->validate(), "");
}

TEST_F(Field, ObstacleShownLaterIsCarvedIntoTheMesh) {
    SceneObject* piece = wall({5, 1.5f, 5}, {4, 3, 4});
    piece->set_active(false);
    NavAgent* a = agent({-10, 0, 0});
    w.step(kFrame);
    auto& nav = w.service<Navigation>();
    Vec3 p;
    ASSERT_TRUE(nav.nearest_point({5, 0, 5}, p));
    EXPECT_LT(flat_distance(p, {5, 0, 5}), 0.1f);

    piece->set_active(true);
    w.step(kFrame);
    ASSERT_TRUE(nav.nearest_point({5, 0, 5}, p));
    EXPECT_GT(flat_distance(p, {5, 0, 5}), 2);  // pushed out of the piece
    EXPECT_EQ(nav.agent_count(), 1u);
    a->set_destination({10, 0, 0});
    for (int i = 0; i < 200; ++i) w.step(kFrame);
    EXPECT_LT(flat_distance(a->object().position(), {10, 0, 0}), 0.2f);  // still on the new mesh
}

// Remembered snaps answer exactly as the mesh does: for points met again (many units chasing one
// enemy), for points sharing a coordinate or differing only in a zero's sign, for points off the
// mesh, and after the mesh changed under a point.
TEST_F(Field, RememberedSnapsAnswerAsTheMeshDoes) {
    SceneObject* piece = wall({5, 1.5f, 5}, {4, 3, 4});
    piece->set_active(false);
    for (float z : {0.0f, 1.0f, 2.0f}) agent({-10, 0, z});
    w.step(kFrame);
    auto& nav = w.service<Navigation>();
    std::vector<Vec3> points{{0.0f, 0, 3}, {-0.0f, 0, 3}, {300, 3, 0}, {5, 0.5f, 5}, {19.9f, 0, -19.9f}};
    // Far more points than the memory holds places, many sharing their x or their z, so that
    // points meet others in the place their bits lead to.
    Random r(3);
    for (int i = 0; i < 300; ++i) {
        const float a = r.range(-25.0f, 25.0f), b = r.range(-1.0f, 2.0f);
        points.push_back({a, b, r.range(-25.0f, 25.0f)});
        points.push_back({1, b, a});
        points.push_back({a, b, 2});
    }
    auto agree = [&](const char* when) {
        for (int pass = 0; pass < 2; ++pass)  // the second pass answers partly from memory
            for (Vec3 p : points) {
                Vec3 want = p, got{7, 7, 7};
                const bool on = nav.nearest_point(p, want);
                ASSERT_EQ(nav.snap_point(p, got), on) << when << " at " << p.x << ", " << p.y << ", " << p.z;
                ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << when << " at " << p.x << ", " << p.y << ", " << p.z;
            }
    };
    agree("first mesh");
    Vec3 centre;
    ASSERT_TRUE(nav.snap_point({5, 0, 5}, centre));
    EXPECT_LT(flat_distance(centre, {5, 0, 5}), 0.1f);
    piece->set_active(true);
    w.step(kFrame);  // the mesh is built again with the piece carved out
    ASSERT_TRUE(nav.snap_point({5, 0, 5}, centre));
    EXPECT_GT(flat_distance(centre, {5, 0, 5}), 2);
    agree("mesh with the piece");
}

TEST(Navigation, GroundFromACollisionBoxIsWalkableOnItsTop) {
    World w;
    SceneObject* ground = w.create("ground");
    ground->set_position({0, 2.5f, 0});
    ground->add_component<CollisionBox>()->size = {20, 1, 20};  // top at y = 3
    ground->add_component<NavWalkable>();
    auto& nav = w.service<Navigation>();
    ASSERT_TRUE(nav.build());
    Vec3 p;
    ASSERT_TRUE(nav.nearest_point({3, 10, -4}, p));
    EXPECT_NEAR(p.x, 3, 1e-3);
    EXPECT_NEAR(p.y, 3, 0.05);
    EXPECT_NEAR(p.z, -4, 1e-3);
    EXPECT_FALSE(nav.nearest_point({300, 3, 0}, p));  // far beyond any search
}

TEST(Navigation, HiddenOrDestroyedAgentsLeaveTheCrowd) {
    World w;
    w.create("ground")->add_component<NavWalkable>()->size = {20, 20};
    SceneObject* o = w.create("unit");
    auto* a = o->add_component<NavAgent>();
    a->set_destination({5, 0, 5});
    auto& nav = w.service<Navigation>();
    w.step(kFrame);
    EXPECT_EQ(nav.agent_count(), 1u);
    o->set_active(false);
    Vec3 p = o->position();
    for (int i = 0; i < 10; ++i) w.step(kFrame);
    EXPECT_EQ(nav.agent_count(), 0u);
    EXPECT_EQ(o->position(), p);
    o->set_active(true);
    EXPECT_EQ(nav.agent_count(), 1u);
    w.destroy(o);
    w.step(kFrame);
    EXPECT_EQ(nav.agent_count(), 0u);
}

// A crowd outgrows its first size: agents joining a full crowd make it bigger, and everyone,
// those already walking too, still walks to their destinations.
TEST_F(Field, TheCrowdGrowsPastItsFirstSize) {
    const uint64_t errors = Log::errors_written();
    std::vector<NavAgent*> agents;
    auto rows = [&](int count, float z0) {
        for (int i = 0; i < count; ++i) {
            NavAgent* a = agent({-19.0f + 0.38f * static_cast<float>(i % 100), 0, z0 + 0.8f * static_cast<float>(i / 100)});
            a->set_destination({a->object().position().x, 0, 18});
            agents.push_back(a);
        }
    };
    rows(1000, -19);
    w.step(kFrame);  // the mesh and a crowd just big enough
    for (int f = 0; f < 5; ++f) w.step(kFrame);
    rows(300, -10);  // these do not fit
    std::vector<float> before;
    for (NavAgent* a : agents) before.push_back(a->object().position().z);
    for (int f = 0; f < 20; ++f) w.step(kFrame);
    EXPECT_EQ(w.service<Navigation>().agent_count(), 1300u);
    EXPECT_EQ(Log::errors_written(), errors) << "nobody was turned away";
    int walked = 0;
    for (size_t i = 0; i < agents.size(); ++i) walked += agents[i]->object().position().z > before[i] + 0.5f;
    EXPECT_GT(walked, 1200) << "agents old and new walk on after the growth";
}

}  // namespace
}  // namespace cs
