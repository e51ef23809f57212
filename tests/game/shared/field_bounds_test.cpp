// What leaves the battle field is taken out of the battle, in both battles by the same rule: more
// than `depth` below the ground's top or more than `margin` beyond its edges.

#include "game/shared/field_bounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/battle/arrow.h"
#include "game/game_types.h"

namespace cs {
namespace {

TEST(FieldBounds, ThePointsOutsideAreThoseBelowOrBeyondTheMargin) {
    const FieldExtent field{-62, 62, -35, 35, 0};
    struct Case {
        Vec3 p;
        bool outside;
    } cases[] = {
        {{0, 0, 0}, false},      {{0, 3, 72}, true},      {{0, 3, 55}, false},  {{0, 3, 55.5f}, true},
        {{-82, 0, 0}, false},    {{-82.5f, 0, 0}, true},  {{82.5f, 0, 0}, true}, {{0, 0, -56}, true},
        {{0, -10, 0}, false},    {{0, -10.5f, 0}, true},  {{0, 500, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outside_field(field, 20, 10, c.p), c.outside) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

class FieldBoundsWorld : public ::testing::Test {
protected:
    World w;
    FieldBounds* bounds = nullptr;
    void SetUp() override {
        register_game_types();
        Log::clear();
        SceneObject* ground = w.create("Ground");
        ground->set_tag("Battle ground");
        ground->set_position({10, 0, 0});
        auto* box = ground->add_component<CollisionBox>();
        box->size = {124, 1, 70};
        box->center = {0, -0.5f, 0};
        SceneObject* o = w.create("Field bounds");
        bounds = o->add_component<FieldBounds>();
        bounds->margin = 20;
        bounds->depth = 10;
        bounds->unitTags = {"Knight", "Player 2 unit"};
    }
    SceneObject* thing(const char* name, const char* tag, Vec3 at, bool arrow) {
        SceneObject* o = w.create(name);
        o->set_tag(tag);
        o->set_position(at);
        if (arrow) o->add_component<Arrow>();
        return o;
    }
};

TEST_F(FieldBoundsWorld, ArrowsAndUnitsOffTheFieldAreTakenOutAndTheRestStay) {
    ObjectRef stray = thing("Arrow", "Untagged", {0, 3, 72}, true)->ref();
    ObjectRef sunk = thing("Arrow", "Untagged", {0, -12, 0}, true)->ref();
    ObjectRef flying = thing("Arrow", "Untagged", {80, 30, 0}, true)->ref();  // the field is moved 10 along x
    ObjectRef knight = thing("Knight", "Knight", {-75, 0, 0}, false)->ref();
    ObjectRef blue = thing("Blue", "Player 2 unit", {0, 0, 20}, false)->ref();
    ObjectRef scenery = thing("Tree", "Untagged", {0, 0, 300}, false)->ref();
    w.step(0.02f);
    w.step(0.02f);
    EXPECT_TRUE(bounds->haveField);
    EXPECT_FALSE(stray.exists());
    EXPECT_FALSE(sunk.exists());
    EXPECT_FALSE(knight.exists());
    EXPECT_TRUE(flying.exists());
    EXPECT_TRUE(blue.exists());
    EXPECT_TRUE(scenery.exists()) << "only arrows and the units of the given tags";
    EXPECT_EQ(bounds->removed, 3);
}

// Units edging about near the edges frame by frame, some under a parent that moves, some
// jumping, some sinking, and the margin changed on the way: each frame a unit is taken out
// exactly when it stands outside, though the units are not looked at every frame.
TEST_F(FieldBoundsWorld, UnitsAreTakenOutTheFrameTheyStandOutside) {
    Random r(7);
    SceneObject* holder = w.create("Holder");
    struct Unit {
        ObjectRef ref;
        Vec3 heading;
    };
    std::vector<Unit> units;
    auto add = [&](bool under_holder) {
        // Near one of the edges: x at about -72 or 92, z at about -55 or 55, or y at about -10.
        const float edge = r.value();
        Vec3 at = edge < 0.25f   ? Vec3{-70, 0, r.range(-30.0f, 30.0f)}
                  : edge < 0.5f  ? Vec3{90, 0, r.range(-30.0f, 30.0f)}
                  : edge < 0.75f ? Vec3{r.range(-40.0f, 60.0f), 0, r.value() < 0.5f ? -53.0f : 53.0f}
                                 : Vec3{r.range(-40.0f, 60.0f), -8, 0};
        SceneObject* u = thing("Unit", r.value() < 0.5f ? "Knight" : "Player 2 unit", at, false);
        if (under_holder) u->set_parent(holder, true);
        units.push_back({u->ref(), Vec3{r.range(-1.0f, 1.0f), r.range(-0.3f, 0.1f), r.range(-1.0f, 1.0f)}});
    };
    for (int i = 0; i < 60; ++i) add(i % 10 == 0);
    int taken = 0, stayed = 0;
    for (int frame = 0; frame < 400; ++frame) {
        for (Unit& u : units) {
            SceneObject* o = u.ref.get();
            if (!o) continue;
            const float step = r.value() < 0.02f ? 8.0f : 0.05f;  // now and then a jump
            if (r.value() < 0.7f) o->set_position(o->position() + u.heading * step);
        }
        if (frame % 50 == 25) holder->set_position(holder->position() + Vec3{r.range(-2.0f, 2.0f), 0, 0});
        if (frame == 200) bounds->margin = 15;
        if (frame % 40 == 0) add(false);
        std::vector<bool> outside;
        for (const Unit& u : units) outside.push_back(u.ref.exists() && outside_field({-52, 72, -35, 35, 0}, bounds->margin, 10, u.ref->position()));
        std::vector<bool> alive;
        for (const Unit& u : units) alive.push_back(u.ref.exists());
        w.step(0.02f);
        for (size_t i = 0; i < units.size(); ++i) {
            if (!alive[i]) continue;
            ASSERT_EQ(units[i].ref.exists(), !outside[i]) << "unit " << i << " frame " << frame;
            ++(outside[i] ? taken : stayed);
        }
    }
    EXPECT_GT(taken, 20);
    EXPECT_GT(stayed, 5000);
}

TEST(FieldBoundsAlone, WithoutAGroundNothingIsTakenOutAndOneLineSaysSo) {
    register_game_types();
    Log::clear();
    World other;
    other.create("Field bounds")->add_component<FieldBounds>()->depth = 1;
    ObjectRef arrow;
    {
        SceneObject* a = other.create("Arrow");
        a->add_component<Arrow>();
        a->set_position({0, -500, 0});
        arrow = a->ref();
    }
    other.step(0.02f);
    other.step(0.02f);
    EXPECT_TRUE(arrow.exists());
    EXPECT_EQ(Log::count("FieldBounds: no \"Battle ground\""), 1);
}

}  // namespace
}  // namespace cs
