// Hierarchies: the world pose and the shown flag each object keeps follow every change above it,
// the tags' grids see children moved by their parents, and a chain far deeper than the call stack
// could hold in recursion is built, moved, walked, copied, written and destroyed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/scene/snapshot.h"
#include "support/recorder.h"

namespace cs {
namespace {

// The pose as it is defined: each object's local position, rotation and scale applied in turn,
// from the object up to its root, worked out afresh every time.
Vec3 reference_point(const SceneObject* o, Vec3 p) {
    for (; o; o = o->parent()) p = o->local_rotation().rotate(scale(p, o->local_scale())) + o->local_position();
    return p;
}
Vec3 reference_inverse(const SceneObject* o, Vec3 w) {
    std::vector<const SceneObject*> chain;
    for (; o; o = o->parent()) chain.push_back(o);
    auto safe = [](float a, float s) { return std::abs(s) < 1e-12f ? 0.0f : a / s; };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Vec3 r = (*it)->local_rotation().inverse().rotate(w - (*it)->local_position());
        w = {safe(r.x, (*it)->local_scale().x), safe(r.y, (*it)->local_scale().y), safe(r.z, (*it)->local_scale().z)};
    }
    return w;
}
Quat reference_rotation(const SceneObject* o) {
    return o->parent() ? (reference_rotation(o->parent()) * o->local_rotation()).normalized() : o->local_rotation();
}
bool reference_shown(const SceneObject* o) {
    for (; o; o = o->parent())
        if (!o->active_self()) return false;
    return true;
}

void expect_near(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

class SceneObjectTest : public ::testing::Test {
protected:
    void SetUp() override { Log::clear(); }
    World world;
};

// Every object's kept pose and shown flag against the reference after each change, with the
// kept values read in between (so a value kept past a change shows).
TEST_F(SceneObjectTest, KeptPosesAndShownFlagsFollowEveryChangeAbove) {
    SceneObject* root = world.create("root");
    SceneObject* mid = world.create("mid", root);
    SceneObject* leaf = world.create("leaf", mid);
    SceneObject* tip = world.create("tip", leaf);
    SceneObject* other = world.create("other");
    root->set_local_position({1, 2, 3});
    mid->set_local_position({0, 1, 0});
    mid->set_local_scale({2, 1, 0.5f});  // not uniform: a rotation below it shears
    leaf->set_local_position({1, 0, 1});
    leaf->set_local_rotation(Quat::euler(0, 45, 0));
    tip->set_local_position({0, 0, 2});
    const std::vector<SceneObject*> all = {root, mid, leaf, tip, other};

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"root moved", [&] { root->set_local_position({-4, 0, 2}); }},
        {"root moved again", [&] { root->set_local_position({5, 1, -2}); }},
        {"mid turned", [&] { mid->set_local_rotation(Quat::euler(30, 0, 10)); }},
        {"root scaled", [&] { root->set_local_scale({1, 3, 1}); }},
        {"leaf placed in the world", [&] { leaf->set_position({2, 2, 2}); }},
        {"tip turned in the world", [&] { tip->set_rotation(Quat::euler(0, 0, 90)); }},
        {"mid squashed to nothing on x", [&] { mid->set_local_scale({0, 1, 1}); }},
        {"mid scaled back", [&] { mid->set_local_scale({1, 2, 1}); }},
        {"leaf under other, keeping its pose", [&] { leaf->set_parent(other, true); }},
        {"other moved", [&] { other->set_local_position({0, 0, 9}); }},
        {"mid hidden", [&] { mid->set_active(false); }},
        {"leaf back under mid", [&] { leaf->set_parent(mid, false); }},
        {"mid shown, root hidden", [&] {
             mid->set_active(true);
             root->set_active(false);
         }},
        {"root shown", [&] { root->set_active(true); }},
        {"root under other", [&] { root->set_parent(other, true); }},
    };
    for (const Change& c : changes) {
        c.apply();
        for (const SceneObject* o : all) {
            std::string what = std::string(c.what) + ": " + o->path();
            expect_near(o->position(), reference_point(o->parent(), o->local_position()), what + " position");
            expect_near(o->transform_point({1, -2, 3}), reference_point(o, {1, -2, 3}), what + " transform_point");
            expect_near(o->inverse_transform_point({3, 1, -1}), reference_inverse(o, {3, 1, -1}), what + " inverse");
            Quat r = o->rotation(), want = reference_rotation(o);
            EXPECT_NEAR(std::abs(r.x * want.x + r.y * want.y + r.z * want.z + r.w * want.w), 1, 1e-4) << what;
            EXPECT_EQ(o->shown(), reference_shown(o)) << what;
        }
    }
    EXPECT_EQ(tip->path(), "other/root/mid/leaf/tip");
}

// A tag's grid answers from world positions: a child moved by its parent, again and again, or
// while hidden, is found where it now is.
TEST_F(SceneObjectTest, TagGridsFindChildrenWhereTheirParentsMovedThem) {
    SceneObject* parent = world.create("parent");
    SceneObject* child = world.create("child", parent);
    child->set_tag("Marker");
    child->set_local_position({1, 0, 0});
    const uint32_t marker = world.tag_id("Marker");
    for (float x : {10.0f, 20.0f, 30.0f}) {
        parent->set_local_position({x, 0, 0});
        EXPECT_EQ(world.first_with_tag_within(marker, {x + 1, 0, 0}, 0.5f), child) << x;
        EXPECT_EQ(world.first_with_tag_within(marker, {x - 9, 0, 0}, 0.5f), nullptr) << x;
    }
    child->set_active(false);
    parent->set_local_position({40, 0, 0});
    EXPECT_EQ(world.first_with_tag_within(marker, {41, 0, 0}, 0.5f), nullptr) << "hidden";
    parent->set_local_position({50, 0, 0});
    child->set_active(true);
    EXPECT_EQ(world.first_with_tag_within(marker, {51, 0, 0}, 0.5f), child);
    SceneObject* grand = world.create("grand");
    parent->set_parent(grand, false);
    grand->set_local_position({0, 0, 5});
    EXPECT_EQ(world.first_with_tag_within(marker, {51, 0, 5}, 0.5f), child);
    grand->set_local_position({0, 0, 7});
    EXPECT_EQ(world.first_with_tag_within(marker, {51, 0, 7}, 0.5f), child);
}

// The radius query lists every shown one within the radius, or, asked for at most `most`, stops
// after one more than that (children under a moved parent among them).
TEST_F(SceneObjectTest, ARadiusQueryListsAllWithinOrStopsPastWhatItWasAskedFor) {
    SceneObject* holder = world.create("holder");
    for (int i = 0; i < 30; ++i) {
        SceneObject* o = world.create("unit", i % 3 == 0 ? holder : nullptr);
        o->set_tag("Unit");
        o->set_local_position({static_cast<float>(i % 6), 0, static_cast<float>(i / 6)});
    }
    holder->set_local_position({0.25f, 0, 0});
    const uint32_t unit = world.tag_id("Unit");
    const std::vector<SceneObject*>& shown = world.shown_with_tag(unit);
    struct Case {
        float radius;
        size_t most;
        size_t listed;
    };
    const Case cases[] = {{100, SIZE_MAX, 30}, {100, 40, 30}, {100, 30, 30}, {100, 29, 30}, {100, 5, 6}, {100, 0, 1},
                          {1.1f, SIZE_MAX, 0}, {1.1f, 1, 2}};
    for (const Case& c : cases) {
        std::vector<uint32_t> out;
        world.with_tag_within(unit, {0, 0, 0}, c.radius, out, c.most);
        size_t within = 0;
        for (SceneObject* o : shown) within += distance(o->position(), {0, 0, 0}) <= c.radius;
        const size_t expected = c.listed ? c.listed : within;
        EXPECT_EQ(out.size(), expected) << c.radius << " " << c.most;
        std::vector<uint32_t> sorted = out;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "listed twice";
        for (uint32_t i : out) EXPECT_LE(distance(shown[i]->position(), {0, 0, 0}), c.radius);
    }
}

// The nearest search that also lists: the same nearest and next nearest as the plain nearest
// search, and as its list exactly what the radius query gives at the next nearest's distance plus
// the margin (or, asked for at most `most`, more than that many of them), each with its own
// distance. The field has ties, children under a moved parent, points off any grid (far out and
// not finite) and questions from on and off the field. The grid's kept places are the objects'.
TEST_F(SceneObjectTest, TheNearestSearchListsWhatTheRadiusQueryFindsPastTheNextNearest) {
    SceneObject* holder = world.create("holder");
    Random r(11);
    for (int i = 0; i < 400; ++i) {
        SceneObject* o = world.create("unit", i % 7 == 0 ? holder : nullptr);
        o->set_tag("Unit");
        Vec3 at{r.range(-20.0f, 20.0f), r.range(0.0f, 0.5f), r.range(-20.0f, 20.0f)};
        if (i % 50 == 3) at = {4, 0, 4};  // several at one place
        if (i == 77) at = {3e6f, 0, 0};
        if (i == 78) at = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
        o->set_local_position(at);
    }
    holder->set_local_position({0.5f, 0, -0.25f});
    const uint32_t unit = world.tag_id("Unit");
    const std::vector<SceneObject*>& shown = world.shown_with_tag(unit);
    const Vec3 questions[] = {{0, 0, 0}, {4, 0, 4}, {4.5f, 0.2f, 3.75f}, {-19, 0, 19}, {60, 0, -5}, {2e6f, 0, 0}};
    struct Case {
        float margin;
        size_t most;
    };
    const Case cases[] = {{1.0f, SIZE_MAX}, {1.0f, 16}, {0.0f, SIZE_MAX}, {3.0f, 4}, {6.0f, 0}, {25.0f, 1000}};
    for (const Vec3& at : questions)
        for (const Case& c : cases) {
            std::vector<SpatialGrid::Near> listed;
            const SpatialGrid::NearestListed got = world.nearest_with_tag_listed(unit, at, c.margin, listed, c.most);
            float second = -1;
            SceneObject* nearest = world.nearest_with_tag(unit, at, &second);
            ASSERT_TRUE(got.nearest != SpatialGrid::kNone && nearest);
            EXPECT_EQ(shown[got.nearest], nearest) << at.x << " " << c.margin;
            EXPECT_EQ(got.distance, distance(nearest->position(), at));
            EXPECT_EQ(got.second, second);
            std::vector<uint32_t> within;
            world.with_tag_within(unit, at, second + c.margin, within);
            std::vector<uint32_t> orders;
            for (const SpatialGrid::Near& n : listed) {
                orders.push_back(n.order);
                EXPECT_EQ(n.distance, distance(shown[n.order]->position(), at));
                EXPECT_LE(n.distance, second + c.margin);
            }
            std::sort(orders.begin(), orders.end());
            EXPECT_EQ(std::unique(orders.begin(), orders.end()), orders.end()) << "listed twice";
            if (within.size() > c.most) {
                EXPECT_GT(orders.size(), c.most) << at.x << " " << c.margin << " " << c.most;
            } else {
                std::sort(within.begin(), within.end());
                EXPECT_EQ(orders, within) << at.x << " " << c.margin << " " << c.most;
            }
        }
    const SpatialGrid& grid = world.tag_grid(unit);
    for (uint32_t i = 0; i < shown.size(); ++i) {
        Vec3 kept;
        const Vec3 p = shown[i]->position();
        if (grid.kept_position(i, kept))
            EXPECT_EQ(std::memcmp(&kept, &p, sizeof p), 0) << i;
        else
            EXPECT_TRUE(i == 77 || i == 78) << i << " is on the grid";
    }
}

// A chain of 100,000 objects, each the child of the one before: deep enough that any walk of it by
// recursion would overflow the stack (of a sanitizer build surely). It is built, moved, hidden and
// shown, copied, written as a snapshot and destroyed, with frames in between.
TEST_F(SceneObjectTest, AChainFarDeeperThanTheStackIsWalkedWithoutRecursion) {
    test::register_test_types();
    constexpr int kDepth = 100000;
    SceneObject* root = world.create("link");
    SceneObject* last = root;
    for (int i = 1; i < kDepth; ++i) {
        last = world.create("link", last);
        last->set_local_position({0, 1, 0});
    }
    last->add_component<test::Recorder>("deepest");
    root->set_local_position({5, 0, 0});
    expect_near(last->position(), {5, kDepth - 1.0f, 0}, "the deepest link");
    root->set_local_rotation(Quat::euler(0, 0, 90));  // the chain now lies flat
    Vec3 turned = last->position(), want = root->transform_point({0, kDepth - 1.0f, 0});
    EXPECT_LT(distance(turned, want), 0.5f) << "after 100,000 steps of float arithmetic";
    EXPECT_NEAR(turned.y, 0, 0.5f);
    EXPECT_EQ(last->path().size(), static_cast<size_t>(kDepth) * 5 - 1);
    EXPECT_EQ(root->get_components_in_children<test::Recorder>().size(), 1u);

    world.step(0.02f);
    root->set_active(false);
    EXPECT_FALSE(last->shown());
    EXPECT_TRUE(world.find_all<test::Recorder>().empty());
    root->set_active(true);
    EXPECT_TRUE(last->shown());
    world.step(0.02f);

    Snapshotter snap;
    EXPECT_EQ(snap.take(world)["objects"].size(), static_cast<size_t>(kDepth));

    SceneObject* copy = world.spawn(*root, {0, 0, 0}, Quat::identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(world.object_count(), 2u * kDepth);
    EXPECT_EQ(world.find_all<test::Recorder>().size(), 2u);
    world.step(0.02f);

    world.destroy(copy);
    world.step(0.02f);
    EXPECT_EQ(world.object_count(), static_cast<size_t>(kDepth));
    world.destroy(root);
    world.step(0.02f);
    EXPECT_EQ(world.object_count(), 0u);
}

}  // namespace
}  // namespace cs
