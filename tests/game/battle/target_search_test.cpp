// The unit's target search answered through the world's tag grid against the plain scan of every
// enemy in search order, over random fields: ties, distances of exactly 2.0, hidden, destroyed,
// moved and parented enemies, and enemies that come and go between searches; and the nearest
// target kept from frame to frame while nothing can have come nearer.

#include <cmath>
#include <limits>

#include "engine/core/random.h"
#include "support/battle_fixture.h"

namespace cs::test {
namespace {

using TargetSearchTest = BattleTest;

// The search as a scan of every shown enemy with a running best.
ObjectRef scanned_target(World& w, Vec3 me, ObjectRef current) {
    float best = std::numeric_limits<float>::infinity();
    for (const ObjectRef& e : w.find_all_with_tag("Enemy")) {
        float d = distance(e->position(), me);
        if (d < best && e.exists()) {
            best = d;
            bool keep = current.exists() && distance(current->position(), me) <= 2.0f;
            if (!keep) current = e;
        }
    }
    return current;
}

// The shown enemies in creation order, from every object of the scene.
std::vector<ObjectRef> shown_enemies(const World& w) {
    std::vector<ObjectRef> out;
    for (SceneObject* o : w.objects())
        if (o->shown() && o->tag() == "Enemy") out.push_back(o->ref());
    return out;
}

TEST_F(TargetSearchTest, GridSearchAgreesWithThePlainScanOverRandomFields) {
    Random r(11);
    // Points on a half-unit lattice, so equal distances and distances of exactly 2.0 are common.
    // Some fields keep the enemies apart from the units, as the two halves of a battle ground.
    float enemy_offset = 0;
    auto lattice = [&](int half) {
        return Vec3{0.5f * static_cast<float>(r.range(-half, half + 1)), r.value() < 0.2f ? 0.5f : 0.0f,
                    0.5f * static_cast<float>(r.range(-half, half + 1))};
    };
    auto enemy_place = [&](int half) { return lattice(half) + Vec3{0, 0, enemy_offset}; };
    int checked = 0, kept = 0, near = 0, far = 0;
    for (int field = 0; field < 120; ++field) {
        fresh();
        World& w = world();
        const int half = r.range(2, 24);
        enemy_offset = field % 3 == 0 ? static_cast<float>(r.range(10, 60)) : 0.0f;
        SceneObject* holder = w.create("holder");  // a parent that moves its enemy children
        std::vector<ObjectRef> enemies;
        auto add_enemy = [&] {
            SceneObject* e = w.create("enemy", r.value() < 0.1f ? holder : nullptr);
            e->set_tag("Enemy");
            e->set_position(enemy_place(half));
            float roll = r.value();
            if (roll < 0.02f) e->set_position({std::numeric_limits<float>::quiet_NaN(), 0, 0});
            else if (roll < 0.04f) e->set_position({3e7f, 0, 0});
            enemies.push_back(e->ref());
        };
        const int count = r.range(0, 80);
        for (int i = 0; i < count; ++i) add_enemy();
        std::vector<Character*> units;
        for (int i = 0; i < 30; ++i) {
            Character* c = unit({.name = "me", .position = lattice(half + 2)});
            c->set_enabled(false);  // searched by hand, never run by the frame
            units.push_back(c);
        }
        for (int round = 0; round < 4; ++round) {
            for (Character* c : units) {
                // The current target: none, a random enemy (maybe hidden, destroyed or gone).
                ObjectRef current;
                if (!enemies.empty() && r.value() < 0.6f) current = enemies[static_cast<size_t>(r.range(0, static_cast<int>(enemies.size())))];
                c->currentTarget = current;
                const Vec3 me = c->object().position();
                ObjectRef expected = scanned_target(w, me, current);
                c->findCurrentTarget();
                ASSERT_EQ(c->currentTarget, expected) << "field " << field << " round " << round;
                ++checked;
                if (expected == current) ++kept;
                else if (expected.exists() && distance(expected->position(), me) <= 2.0f) ++near;
                else ++far;
            }
            ASSERT_EQ(w.find_all_with_tag("Enemy"), shown_enemies(w)) << "tag list in search order";
            // Between searches enemies come, go, hide, show and move.
            for (int k = 0; k < 6 && !enemies.empty(); ++k) {
                ObjectRef e = enemies[static_cast<size_t>(r.range(0, static_cast<int>(enemies.size())))];
                if (!e.exists()) continue;
                float roll = r.value();
                if (roll < 0.25f) e->set_active(!e->active_self());
                else if (roll < 0.45f) w.destroy(e);  // still found until the frame ends
                else if (roll < 0.7f) e->set_position(enemy_place(half));
                else if (roll < 0.8f) e->set_tag(e->tag() == "Enemy" ? "Untagged" : "Enemy");
                else add_enemy();
            }
            holder->set_position(lattice(2));
            if (round == 2) w.step(1.0f / 60);  // destroyed enemies leave
        }
    }
    EXPECT_GT(checked, 10000);
    // Each of the rule's outcomes came up often.
    EXPECT_GT(kept, 1000);
    EXPECT_GT(near, 1000);
    EXPECT_GT(far, 1000);
}

// As in a battle: each unit keeps its target from frame to frame while units and enemies edge
// about, now and then one jumps, one moves with its parent, or one comes, goes or hides. The
// nearest answer kept between frames must be the one the scan gives each time.
TEST_F(TargetSearchTest, TargetKeptBetweenFramesAgreesWithThePlainScan) {
    Random r(29);
    int checked = 0, far_unchanged = 0, far_changed = 0;
    for (int field = 0; field < 40; ++field) {
        fresh();
        World& w = world();
        const float half = static_cast<float>(r.range(3, 20));
        auto place = [&] { return Vec3{r.range(-half, half), 0, r.range(-half, half)}; };
        SceneObject* holder = w.create("holder");
        std::vector<ObjectRef> enemies;
        auto add_enemy = [&] {
            SceneObject* e = w.create("enemy", r.value() < 0.05f ? holder : nullptr);
            e->set_tag("Enemy");
            e->set_position(place());
            enemies.push_back(e->ref());
        };
        const int count = r.range(1, 60);
        for (int i = 0; i < count; ++i) add_enemy();
        std::vector<Character*> units;
        for (int i = 0; i < 20; ++i) {
            Character* c = unit({.name = "me", .position = place()});
            c->set_enabled(false);
            units.push_back(c);
        }
        // Steps as a crowd's: mostly a few centimetres a frame, sometimes more.
        const float step = field % 4 == 0 ? 0.5f : 0.06f;
        auto nudge = [&](SceneObject& o) {
            o.set_position(o.position() + Vec3{r.range(-step, step), 0, r.range(-step, step)});
        };
        for (int frame = 0; frame < 60; ++frame) {
            for (Character* c : units) {
                const ObjectRef before = c->currentTarget;
                const Vec3 me = c->object().position();
                ObjectRef expected = scanned_target(w, me, before);
                c->findCurrentTarget();
                ASSERT_EQ(c->currentTarget, expected) << "field " << field << " frame " << frame;
                ++checked;
                bool far = expected.exists() && distance(expected->position(), me) > 2.0f;
                if (far) ++(expected == before ? far_unchanged : far_changed);
            }
            for (const ObjectRef& e : enemies)
                if (SceneObject* o = e.get(); o && r.value() < 0.7f) nudge(*o);
            for (Character* c : units)
                if (r.value() < 0.5f) nudge(c->object());
            float roll = r.value();
            ObjectRef some = enemies[static_cast<size_t>(r.range(0, static_cast<int>(enemies.size())))];
            if (roll < 0.05f) add_enemy();
            else if (roll < 0.08f && some.exists()) some->set_active(!some->active_self());
            else if (roll < 0.1f && some.exists()) w.destroy(some);
            else if (roll < 0.15f && some.exists()) some->set_position(place());  // a jump
            else if (roll < 0.2f) holder->set_position(holder->position() + Vec3{r.range(-1.0f, 1.0f), 0, 0});
            w.step(1.0f / 60);
        }
    }
    EXPECT_GT(checked, 40000);
    // The nearest kept from frame to frame, and given up for another, both came up often.
    EXPECT_GT(far_unchanged, 5000);
    EXPECT_GT(far_changed, 500);
}

}  // namespace
}  // namespace cs::test
