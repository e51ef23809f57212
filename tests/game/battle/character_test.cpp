#include "engine/audio/audio.h"
#include "support/battle_fixture.h"

namespace cs::test {
namespace {

using CharacterTest = BattleTest;

// A unit keeps a target within 2.0 even when a nearer enemy is there; otherwise the scan in
// search (creation) order settles on the nearest, earlier ones winning ties.
TEST_F(CharacterTest, TargetSearchKeepsATargetWithinTwoAndBreaksTiesBySearchOrder) {
    struct Case {
        const char* what;
        std::vector<Vec3> enemies;  // in creation order
        int expected;               // index of the chosen enemy
    };
    const Case cases[] = {
        {"first at 2.0 is kept over a nearer one", {{2.0f, 0, 0}, {0, 0, 1.0f}}, 0},
        {"first at 2.01 gives way to the nearer one", {{2.01f, 0, 0}, {0, 0, 1.0f}}, 1},
        {"nearest first", {{0, 0, 1.0f}, {3, 0, 0}}, 0},
        {"equal distances: the earlier", {{0, 0, 5}, {5, 0, 0}}, 0},
        {"equal distances, other order", {{5, 0, 0}, {0, 0, 5}}, 0},
    };
    for (const Case& c : cases) {
        fresh();
        World& w = world();
        Character* me = unit({.name = "me"});
        std::vector<ObjectRef> enemies;
        for (Vec3 p : c.enemies) {
            SceneObject* e = w.create("enemy");
            e->set_tag("Enemy");
            e->set_position(p);
            enemies.push_back(e->ref());
        }
        me->findCurrentTarget();
        EXPECT_EQ(me->currentTarget, enemies[c.expected]) << c.what;
    }
}

TEST_F(CharacterTest, AKeptTargetWithinTwoSurvivesANearerNewcomer) {
    Character* me = unit({.name = "me"});
    SceneObject* old = world().create("old");
    old->set_tag("Enemy");
    old->set_position({0, 0, 1.5f});
    me->findCurrentTarget();
    SceneObject* near = world().create("near");
    near->set_tag("Enemy");
    near->set_position({0, 0, 0.5f});
    me->findCurrentTarget();
    EXPECT_EQ(me->currentTarget.get(), old);
    old->set_position({0, 0, 2.01f});
    me->findCurrentTarget();
    EXPECT_EQ(me->currentTarget.get(), near);
    // With nobody tagged, the (missing) target is left as it is.
    world().destroy(near);
    world().destroy(old);
    frames(1);
    me->findCurrentTarget();
    EXPECT_FALSE(me->currentTarget.exists());
}

TEST_F(CharacterTest, DeathBelowOneLivesPaysThirtyOncePerEnemy) {
    struct Case {
        float lives;
        const char* tag;
        bool dies;
        int gold, kills;
    };
    const Case cases[] = {
        {1.0f, "Enemy", false, 0, 0},
        {0.99f, "Enemy", true, 30, 1},
        {0.0f, "Enemy", true, 30, 1},
        {0.5f, "Knight", true, 0, 0},
    };
    for (const Case& c : cases) {
        fresh();
        CharacterManager* cm = command(0);
        Template fx = marker_template("Death effect");
        Character* u = unit({.name = "u", .tag = c.tag, .position = {4, 0, 4}, .lives = c.lives});
        u->dieParticles = fx;
        ObjectRef ref = u->object_ref();
        frames(3);
        EXPECT_EQ(ref.exists(), !c.dies) << c.lives << " " << c.tag;
        EXPECT_EQ(cm->gold, c.gold) << c.lives << " " << c.tag;
        EXPECT_EQ(Manager::enemiesKilled, c.kills) << c.lives << " " << c.tag;
        if (c.dies) {
            ASSERT_EQ(count_named("Death effect"), 1u);
            SceneObject* effect = nullptr;
            for (SceneObject* o : world().objects())
                if (o->name() == "Death effect") effect = o;
            EXPECT_NEAR(effect->position().y, 2.0f, 1e-5) << "raised by 2";
            EXPECT_EQ(effect->parent()->name(), "Manager");
        }
    }
}

TEST_F(CharacterTest, EngagesStrictlyInsideReachAndStrikesWithinTheStoppingDistance) {
    struct Case {
        float enemy_at;
        float stopping;
        bool hit;
    };
    // Reach 10: an enemy at exactly 10 is not engaged. Stopping distance 5: at exactly 5 it is hit.
    const Case cases[] = {{10.0f, 20, false}, {9.99f, 20, true}, {5.0f, 5, true}, {5.01f, 5, false}};
    for (const Case& c : cases) {
        fresh();
        Character* me = unit({.name = "me", .damage = 10, .reach = 10, .stopping = c.stopping});
        Character* foe = unit({.name = "foe", .tag = "Enemy", .position = {c.enemy_at, 0, 0}, .lives = 100,
                               .damage = 0, .reach = 0});
        frames(2);  // start-up and work in the first frame, work again in the second
        EXPECT_EQ(foe->lives < 100, c.hit) << c.enemy_at << " stopping " << c.stopping;
        if (c.hit) {
            EXPECT_NEAR(foe->lives, 100 - 10 * 0.02f * 2, 1e-4) << "damage per second of game time";
        }
        auto* anim = me->object().get_component<Animator>();
        EXPECT_EQ(anim->get_flag("Attacking"), c.hit);
    }
}

// Damage flows on, but the sword clashes once as the fight starts and then once a swing (the
// attack clip, one second); however many units start fighting together, three clashes sound.
TEST_F(CharacterTest, AMeleeUnitClashesOncePerSwingAndACrowdIsCapped) {
    Audio& audio = world().service<Audio>();
    unit({.name = "me", .damage = 1});
    unit({.name = "foe", .tag = "Enemy", .position = {1, 0, 0}, .lives = 1000, .damage = 0, .reach = 0});
    frames(150);  // three seconds
    EXPECT_EQ(audio.played("sword_hit"), 3);

    fresh();
    Audio& again = world().service<Audio>();
    for (int i = 0; i < 10; ++i) {
        const float z = 50.0f * static_cast<float>(i);
        unit({.name = "knight", .position = {0, 0, z}, .damage = 1});
        unit({.name = "orc", .tag = "Enemy", .position = {1, 0, z}, .lives = 1000, .damage = 0, .reach = 0});
    }
    frames(2);
    EXPECT_EQ(again.played("sword_hit"), 3);
    EXPECT_EQ(again.effects_dropped(), 7);
}

TEST_F(CharacterTest, BattersACastleAtExactlyStoppingDistancePlusSize) {
    for (float at : {3.0f, 3.01f}) {
        fresh();
        Castle* keep = piece("Keep", "Enemy Castle", {at, 0, 0}, 100, 2.0f);
        Character* me = unit({.name = "me", .damage = 50, .castle_stop = 1.0f});
        frames(2);
        EXPECT_EQ(me->castle.get(), &keep->object());
        EXPECT_EQ(keep->lives < 100, at == 3.0f) << at;
    }
}

TEST_F(CharacterTest, NoDamageWhilePaused) {
    Character* me = unit({.name = "me", .damage = 10, .stopping = 5});
    Character* foe = unit({.name = "foe", .tag = "Enemy", .position = {1, 0, 0}, .damage = 0, .reach = 0});
    frames(1);
    float before = foe->lives;
    world().set_time_scale(0);
    frames(50);
    EXPECT_FLOAT_EQ(foe->lives, before);
    EXPECT_TRUE(me->object().get_component<Animator>()->get_flag("Attacking"));
}

TEST_F(CharacterTest, HealthBarAppearsOnFirstDamageAndFacesAlongTheCameraLine) {
    SceneObject* cam = world().create("Main Camera");
    cam->set_position({0, 10, -10});
    Character* me = unit({.name = "me", .position = {0, 0, 0}});
    frames(2);
    SceneObject* health = me->object().child("Health");
    EXPECT_FALSE(health->active_self());
    me->lives = 60;
    frames(1);
    EXPECT_TRUE(health->active_self());
    EXPECT_FLOAT_EQ(health->child("Healthbar")->get_component<UiSlider>()->value, 60);
    EXPECT_FLOAT_EQ(health->child("Healthbar")->get_component<UiSlider>()->maximum, 100);
    // Forward points at 2U - C, i.e. away from the camera along its line through the unit.
    Vec3 want = (Vec3{0, 0, 0} - cam->position()).normalized();
    Vec3 f = health->forward();
    EXPECT_NEAR(dot(f, (Vec3{0, 0, 0} * 2 - cam->position() - health->position()).normalized()), 1, 1e-3);
    EXPECT_GT(dot(f, want), 0.99f);
}

TEST_F(CharacterTest, SelectionMarkerShowsOnlyForKnights) {
    Character* knight = unit({.name = "k"});
    Character* enemy = unit({.name = "e", .tag = "Enemy", .position = {50, 0, 0}});
    frames(1);
    knight->selected = enemy->selected = true;
    frames(1);
    EXPECT_TRUE(knight->object().child("selected object")->active_self());
    EXPECT_FALSE(enemy->object().child("selected object")->active_self());
}

// A wizard stands still while it summons: skeletons 0.5, 1.17 and 1.83 s in, 3.0 s in all; with
// none to summon it still shows "Spawning" for 1.0 s.
TEST_F(CharacterTest, WizardSummoningTimeline) {
    for (int amount : {3, 0}) {
        fresh();
        Template skel = marker_template("Skeleton", "Knight");
        Character* wiz = unit({.name = "wizard"});
        wiz->wizard = true;
        wiz->skeleton = skel;
        wiz->skeletonAmount = amount;
        wiz->newSkeletonsWaitTime = 4;
        auto* anim = wiz->object().get_component<Animator>();
        const float dt = 0.01f;
        std::vector<double> spawn_times;
        double began = -1, ended = -1, spawning_on = -1, spawning_off = -1;
        size_t seen = 0;
        for (int i = 0; i < 500; ++i) {
            world().step(dt);
            double t = world().time().time;
            if (wiz->wizardSpawns && began < 0) began = t;
            if (!wiz->wizardSpawns && began >= 0 && ended < 0) ended = t;
            if (anim->get_flag("Spawning") && spawning_on < 0) spawning_on = t;
            if (!anim->get_flag("Spawning") && spawning_on >= 0 && spawning_off < 0) spawning_off = t;
            size_t n = count_named("Skeleton");
            for (; seen < n; ++seen) spawn_times.push_back(t - began);
        }
        ASSERT_GE(began, 0);
        ASSERT_GE(ended, 0) << amount;
        const double slack = 4 * dt;  // one frame of granularity a wait
        if (amount == 3) {
            ASSERT_EQ(spawn_times.size(), 3u);
            EXPECT_NEAR(spawn_times[0], 0.5, slack);
            EXPECT_NEAR(spawn_times[1], 0.5 + 2.0 / 3, slack);
            EXPECT_NEAR(spawn_times[2], 0.5 + 4.0 / 3, slack);
            EXPECT_NEAR(ended - began, 3.0, slack);
        } else {
            EXPECT_TRUE(spawn_times.empty());
            EXPECT_NEAR(ended - began, 1.0, slack);
            EXPECT_NEAR(spawning_off - spawning_on, 1.0, slack);
        }
    }
}

TEST_F(CharacterTest, WizardHoldsSummoningWhileAnEnemyIsInReach) {
    Template skel = marker_template("Skeleton", "Knight");
    Character* wiz = unit({.name = "wizard", .reach = 10, .stopping = 0.5f});
    wiz->wizard = true;
    wiz->skeleton = skel;
    wiz->skeletonAmount = 2;
    wiz->newSkeletonsWaitTime = 1;
    unit({.name = "foe", .tag = "Enemy", .position = {8, 0, 0}, .damage = 0, .reach = 0});
    // The summoning begun at start-up (before any target search) runs its course; after it the
    // enemy within reach holds the next one back.
    frames(200);
    EXPECT_EQ(count_named("Skeleton"), 2u);
    frames(400);
    EXPECT_FALSE(wiz->wizardSpawns);
    EXPECT_EQ(count_named("Skeleton"), 2u);
}

// A wizard walking to a tapped point that starts a summoning on the way walks on after it.
TEST_F(CharacterTest, AWizardWalksOnToTheTappedPointAfterASummoning) {
    Character* wiz = unit({.name = "wizard"});
    wiz->wizard = true;
    wiz->skeleton = marker_template("Skeleton", "Knight");
    wiz->skeletonAmount = 0;
    wiz->newSkeletonsWaitTime = 2;
    frames(60);  // the first summoning (1.2 s) is over; the next begins 2 s after it
    ASSERT_FALSE(wiz->wizardSpawns);
    // The move order, as a tap gives it.
    NavAgent* agent = wiz->object().get_component<NavAgent>();
    const Vec3 point{30, 0, 0};
    agent->resume();
    agent->set_destination(point);
    wiz->targetPosition = point;
    wiz->goingToClickedPos = true;
    bool summoned = false;
    for (int i = 0; i < 150 && !(summoned && !wiz->wizardSpawns); ++i) {
        frames(1);
        summoned = summoned || wiz->wizardSpawns;
        if (wiz->wizardSpawns) {
            EXPECT_TRUE(agent->is_stopped());
        }
    }
    ASSERT_TRUE(summoned);
    EXPECT_FALSE(wiz->wizardSpawns);
    EXPECT_TRUE(wiz->goingToClickedPos);
    EXPECT_FALSE(agent->is_stopped()) << "the walk goes on";
    EXPECT_EQ(agent->destination(), point);
}

}  // namespace
}  // namespace cs::test
