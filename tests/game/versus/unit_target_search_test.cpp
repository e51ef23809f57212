// The two-player unit's target search, answered through the world's tag grid, against the plain
// scan of every enemy in search order over random fields: ties, distances of exactly 2.0, hidden,
// destroyed and moved enemies, enemies that come and go, and objects of the enemy tag that are
// no units (the scan passes over them).

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/game_types.h"
#include "game/versus/character_multiplayer.h"

namespace cs {
namespace {

constexpr const char* kEnemy = "Player 2 unit";

// The search as the scan of every shown enemy unit with a running nearest.
ObjectRef scanned_target(World& w, Vec3 me, ObjectRef current) {
    float best = std::numeric_limits<float>::infinity();
    for (const ObjectRef& e : w.find_all_with_tag(kEnemy)) {
        if (!e.exists() || !e->get_component<CharacterMultiplayer>()) continue;
        float d = distance(e->position(), me);
        if (d < best) {
            best = d;
            bool keep = current.exists() && distance(current->position(), me) <= 2.0f;
            if (!keep) current = e;
        }
    }
    if (!current.exists()) current.reset();
    return current;
}

TEST(UnitTargetSearch, GridSearchAgreesWithThePlainScanOverRandomFields) {
    register_game_types();
    Random r(17);
    auto lattice = [&](int half) {
        return Vec3{0.5f * static_cast<float>(r.range(-half, half + 1)), 0,
                    0.5f * static_cast<float>(r.range(-half, half + 1))};
    };
    int checked = 0, kept = 0, near = 0, far = 0, none = 0;
    for (int field = 0; field < 80; ++field) {
        World w(static_cast<uint32_t>(field));
        const int half = r.range(2, 20);
        const float offset = field % 3 == 0 ? static_cast<float>(r.range(8, 40)) : 0.0f;
        std::vector<ObjectRef> enemies;
        auto add_enemy = [&] {
            SceneObject* e = w.create("enemy");
            e->set_tag(kEnemy);
            e->set_position(lattice(half) + Vec3{0, 0, offset});
            // Now and then an object of the tag that is no unit: a banner, say.
            if (r.value() < 0.9f) e->add_component<CharacterMultiplayer>()->set_enabled(false);
            enemies.push_back(e->ref());
        };
        const int count = r.range(0, 70);
        for (int i = 0; i < count; ++i) add_enemy();
        std::vector<CharacterMultiplayer*> units;
        for (int i = 0; i < 25; ++i) {
            SceneObject* o = w.create("me");
            o->set_tag("Player 1 unit");
            o->set_position(lattice(half + 2));
            auto* u = o->add_component<CharacterMultiplayer>();
            u->set_enabled(false);  // searched by hand, never run by the frame
            u->attackTag = kEnemy;
            units.push_back(u);
        }
        for (int round = 0; round < 4; ++round) {
            for (CharacterMultiplayer* u : units) {
                ObjectRef current;
                if (!enemies.empty() && r.value() < 0.6f)
                    current = enemies[static_cast<size_t>(r.range(0, static_cast<int>(enemies.size())))];
                u->currentTarget = current;
                const Vec3 me = u->object().position();
                ObjectRef expected = scanned_target(w, me, current);
                u->findCurrentTarget();
                ASSERT_EQ(u->currentTarget, expected) << "field " << field << " round " << round;
                ++checked;
                if (!expected) ++none;
                else if (expected == current) ++kept;
                else if (distance(expected->position(), me) <= 2.0f) ++near;
                else ++far;
            }
            // Between searches enemies come, go, hide, show and move.
            for (int k = 0; k < 6 && !enemies.empty(); ++k) {
                ObjectRef e = enemies[static_cast<size_t>(r.range(0, static_cast<int>(enemies.size())))];
                if (!e.exists()) continue;
                float roll = r.value();
                if (roll < 0.25f) e->set_active(!e->active_self());
                else if (roll < 0.45f) w.destroy(e);  // still found until the frame ends
                else if (roll < 0.75f) e->set_position(lattice(half) + Vec3{0, 0, offset});
                else add_enemy();
            }
            if (round == 2) w.step(1.0f / 60);  // destroyed enemies leave
        }
    }
    EXPECT_GT(checked, 7000);
    // Each of the rule's outcomes came up often.
    EXPECT_GT(kept, 500);
    EXPECT_GT(near, 500);
    EXPECT_GT(far, 500);
    EXPECT_GT(none, 50);
}

}  // namespace
}  // namespace cs
