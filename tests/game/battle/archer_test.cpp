/*
 * Checks the archer's shooting and what its arrow does on contact, by stepping a small world frame
 * by frame. The fixture builds an arrow template and an archer whose animator switches between
 * walking and attacking. The first three tests let the attack loop drive the shots and read the
 * result from the archer's public fields. The last two spawn arrows from the template directly,
 * one reporting the contact by a direct call and the other leaving it to physics.
 */
#include "support/battle_fixture.h"
#include "engine/physics/physics.h"
#include "game/battle/archer.h"
#include "game/battle/arrow.h"
#include "support/must.h"

namespace cs::test {
namespace {

class ArcherTest : public BattleTest {
protected:
    // An arrow template: the behaviour, a dynamic body of mass 1 and a trigger sphere.
    Template arrow_template() {
        SceneObject* t = world().create_template("Arrow");
        t->add_component<Arrow>();
        t->add_component<PhysicsBody>()->mass = 1;
        auto* s = t->add_component<CollisionSphere>();
        s->radius = 0.1f;
        // The arrow takes its hits in on_trigger_enter, so its sphere has to be a trigger.
        s->trigger = true;
        return Template{t->ref()};
    }
    // An archer at the origin facing +z, with a bow point and a hand-held arrow.
    archer* make_archer(float reach = 30, float stopping = 20) {
        // With stopping 20, a target 10 away is already close enough, so the archer shoots from
        // the origin and the expected distances hold.
        Character* c = unit({.name = "archer", .damage = 0, .reach = reach, .stopping = stopping});
        SceneObject& o = c->object();
        SceneObject* bow = world().create("Bow", &o);
        bow->set_local_position({0.3f, 1.5f, 0.5f});
        SceneObject* hand = world().create("Hand arrow", bow);
        auto* a = o.add_component<archer>();
        a->arrow = arrow_template();
        a->arrowSpawner = bow->ref();
        a->animationArrow = hand->ref();
        auto& anim = must(o.get_component<Animator>());
        // Both directions hang on the one "Attacking" flag: true leads from walk to attack, false
        // leads back.
        anim.transitions = {{"walk", "Attacking", true, "attack"}, {"attack", "Attacking", false, "walk"}};
        return a;
    }
    // Call this only once newArrow exists; the reference is followed without a check.
    PhysicsBody* arrow_body(archer* a) { return a->newArrow->get_component<PhysicsBody>(); }
};

// The launch: force (0, 12d + 45dy, 55d) in the archer's axes, applied for one 0.02 s step to an
// arrow of mass 1, so the first step's velocity is force x 0.02 (plus gravity).
TEST_F(ArcherTest, LaunchForceForALevelAndARaisedTarget) {
    struct Case {
        Vec3 target;
        Vec3 force;
    };
    // The distance d is the straight line, height included. In the second case it is sqrt(2² + 96)
    // = 10, so the forward force stays 55 x 10 = 550 while the upward one becomes 12 x 10 + 45 x 2
    // = 210.
    const Case cases[] = {
        {{0, 0, 10}, {0, 120, 550}},
        {{0, 2, std::sqrt(96.0f)}, {0, 210, 550}},
    };
    for (const Case& c : cases) {
        fresh();
        archer* a = make_archer();
        unit({.name = "target", .tag = "Enemy", .position = c.target, .damage = 0, .reach = 0});
        // Attack until the first shot leaves at 0.95 of the attack loop.
        int guard = 0;
        while (!a->newArrow.exists() && guard++ < 200) frames(1);
        ASSERT_TRUE(a->newArrow.exists());
        EXPECT_FALSE(a->addArrowForce) << "launched in the same frame's late work";
        // The 10 is measured from the archer's own origin. From the bow point at (0.3, 1.5, 0.5)
        // the level target would be about 9.62 away and fail here.
        EXPECT_NEAR(a->shootingForce, 10, 1e-3);
        frames(1);  // the step that applies it
        Vec3 v = arrow_body(a)->velocity();
        EXPECT_NEAR(v.x, c.force.x * 0.02f, 1e-3);
        EXPECT_NEAR(v.y, c.force.y * 0.02f + Physics::kGravity * 0.02f, 1e-3);
        EXPECT_NEAR(v.z, c.force.z * 0.02f, 1e-3);
    }
}

TEST_F(ArcherTest, ShotsFollowTheAttackLoopAndTheHandArrowItsMiddle) {
    archer* a = make_archer();
    unit({.name = "target", .tag = "Enemy", .position = {0, 0, 10}, .damage = 0, .reach = 0});
    auto* anim = a->object().get_component<Animator>();
    SceneObject* hand = a->animationArrow.get();
    std::vector<double> shots;
    ObjectRef last;
    float f = 0;  // the loop fraction the archer saw in its per-frame work (animation runs after it)
    for (int i = 0; i < 180; ++i) {  // 3.6 s of a 1 s attack loop
        bool attacking = anim->current_state() == "attack";
        frames(1);
        // newArrow keeps naming the latest arrow between shots, so a shot counts only when the
        // reference changes.
        if (a->newArrow.exists() && !(a->newArrow == last)) {
            shots.push_back(world().time().time);
            last = a->newArrow;
        }
        if (attacking) {
            EXPECT_EQ(hand->active_self(), f > 0.25f && f < 0.95f) << f;
        }
        // Read after the step for use in the next pass: the archer acts before the animation
        // advances, so it will see this value. A time of 2.3 loops gives 0.3.
        f = anim->normalized_time() - std::floor(anim->normalized_time());
    }
    // Shots fall at about 0.95, 1.95 and 2.95 s after the attack begins, so 3.6 s hold three with
    // some room for getting started.
    ASSERT_GE(shots.size(), 3u);
    EXPECT_NEAR(shots[1] - shots[0], 1.0, 0.05) << "one shot per loop";
}

TEST_F(ArcherTest, NoShotWithoutAttacking) {
    archer* a = make_archer();
    // 3 s, long enough for several shots if the attack loop were running.
    frames(150);  // no enemy: marching, never attacking
    EXPECT_FALSE(a->newArrow.exists());
    EXPECT_FALSE(a->shooting);
}

TEST_F(ArcherTest, ArrowSticksIntoUnitsOfEitherSideButNotItsOwnerAndGoesOnTheGround) {
    struct Case {
        const char* tag;
        bool owner;
        enum { sticks, flies, removed } result;
    };
    // The two "Knight" rows differ only in ownership, which shows that the owner check decides and
    // not the tag.
    const Case cases[] = {{"Enemy", false, Case::sticks}, {"Knight", false, Case::sticks},
                          {"Knight", true, Case::flies},  {"Battle ground", false, Case::removed},
                          {"Enemy Castle", false, Case::flies}};
    for (const Case& c : cases) {
        fresh();
        Template t = arrow_template();
        SceneObject* other = world().create("other");
        other->set_tag(c.tag);
        other->set_position({0, 1, 5});
        SceneObject* arrow = world().spawn(t.object, {0, 1, 4.9f}, Quat::euler(10, 0, 0));
        arrow->get_component<Arrow>()->arrowOwner = c.owner ? other->ref() : ObjectRef();
        arrow->get_component<PhysicsBody>()->set_velocity({0, 0, 5});
        // Taken before the contact, because the plain pointer must not be used once the arrow is
        // removed.
        ObjectRef ref = arrow->ref();
        frames(1);
        Vec3 before = arrow->position();
        // The other object has no collider, so the contact is reported by hand.
        must(arrow->get_component<Arrow>()).on_trigger_enter(*other);
        frames(1);
        switch (c.result) {
            case Case::sticks:
                ASSERT_TRUE(ref.exists()) << c.tag;
                EXPECT_EQ(arrow->parent(), other) << c.tag;
                EXPECT_TRUE(must(arrow->get_component<PhysicsBody>()).kinematic);
                // An arrow still flying at speed 5 would have moved 5 x 0.02 = 0.1 in that frame.
                EXPECT_NEAR(distance(arrow->position(), before), 0, 1e-4) << "keeps its place";
                other->translate({3, 0, 0});
                EXPECT_NEAR(arrow->position().x, before.x + 3, 1e-4) << "moves with the unit";
                world().destroy(other);
                frames(1);
                EXPECT_FALSE(ref.exists()) << "goes with the unit";
                break;
            case Case::flies:
                ASSERT_TRUE(ref.exists()) << c.tag;
                EXPECT_EQ(arrow->parent(), nullptr);
                EXPECT_GT(arrow->position().z, before.z) << "flies on";
                break;
            case Case::removed: EXPECT_FALSE(ref.exists()) << c.tag; break;
        }
    }
}

TEST_F(ArcherTest, ArrowFlyingIntoAUnitSticksThroughPhysicsAndLivesFiveSeconds) {
    Template t = arrow_template();
    Character* foe = unit({.name = "foe", .tag = "Enemy", .position = {0, 0, 6}, .damage = 0, .reach = 0});
    auto* cap = foe->object().add_component<CollisionCapsule>();
    cap->radius = 0.5f;
    cap->height = 2;
    cap->center = {0, 1, 0};
    SceneObject* arrow = world().spawn(t.object, {0, 1, 0}, Quat::identity());
    // Without gravity the arrow stays at height 1, level with the middle of the capsule.
    must(arrow->get_component<PhysicsBody>()).use_gravity = false;
    arrow->get_component<PhysicsBody>()->set_velocity({0, 0, 10});
    ObjectRef ref = arrow->ref();
    frames(50);  // 1 s: it reaches the unit after about half a second
    ASSERT_TRUE(ref.exists());
    EXPECT_EQ(arrow->parent(), &foe->object());
    // The five seconds run from the arrow's start-up, not from the hit. Counted from a hit at
    // about 0.54 s, it would still exist after the last 20 frames, at 5.2 s.
    frames(190);  // 4.8 s
    EXPECT_TRUE(ref.exists());
    frames(20);  // 5 s after its start-up it is gone
    EXPECT_FALSE(ref.exists());
}

}  // namespace
}  // namespace cs::test
