/*
 * Loads small JSON scenes into a World and drives their Animator components frame by frame. A test
 * sets flags, world.step moves the clock and takes transitions, and the state name,
 * normalized_time and progress are then read back. A flag has no effect on the state until the
 * next step, so the checks come after one. The fixture supplies one loaded unit; tests that need
 * other scenes, or a fresh start per case, build their own World and ContentLibrary.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/engine_types.h"
#include "engine/scene/content_library.h"

namespace cs {
namespace {

// At this step the 0.5 s attack clip lasts 30 frames and the 2 s summon clip 120.
constexpr float kDt = 1.0f / 60.0f;

// A unit-like animator: idle and walk loop, attack on "Attacking", summon from any state on
// "Spawning", and a one-shot "die".
const char* kUnit = R"({"objects": [{"name": "Unit", "components": [{"type": "Animator", "default": "idle",
  "states": [{"name": "idle", "length": 1, "loop": true}, {"name": "attack", "length": 0.5, "loop": true},
             {"name": "summon", "length": 2, "loop": true}, {"name": "die", "length": 0.25, "loop": false}],
  "transitions": [{"from": "idle", "flag": "Attacking", "to": "attack"},
                  {"from": "attack", "flag": "Attacking", "value": false, "to": "idle"},
                  {"from": "any", "flag": "Spawning", "to": "summon"},
                  {"from": "summon", "flag": "Spawning", "value": false, "to": "idle"},
                  {"from": "any", "flag": "Dead", "to": "die"}]}]}]})";

class AnimatorTest : public ::testing::Test {
protected:
    // The engine types are registered before the load because the scene text names its component
    // by type. The asserts are fatal, so a failed load ends the test before its body can use a
    // null anim.
    void SetUp() override {
        register_engine_types();
        ASSERT_TRUE(content.load_scene_text(world, kUnit, "unit.json")) << content.last_error();
        anim = world.find("Unit")->get_component<Animator>();
        ASSERT_NE(anim, nullptr);
    }
    World world;
    ContentLibrary content{"/nonexistent"};
    // Points into the Unit object held by world; the fixture does not own it.
    Animator* anim = nullptr;
};

// The step that takes the transition leaves the new state at time 0, so after n further frames
// normalized_time is n * kDt / 0.5. It keeps counting whole loops: frame 45 reads 1.5, not 0.5.
TEST_F(AnimatorTest, LoopingTimeCrossesThresholdThenWraps) {
    anim->set_flag("Attacking", true);
    world.step(kDt);  // enters "attack" at time 0
    ASSERT_EQ(anim->current_state(), "attack");
    EXPECT_FLOAT_EQ(anim->normalized_time(), 0);

    // -1 means not seen yet, so the loop records the first frame of each event and a missed one
    // fails the comparison.
    int crossed_at = -1, wrapped_at = -1;
    float last = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        world.step(kDt);
        float t = anim->normalized_time();
        EXPECT_NEAR(t, static_cast<float>(frame) * kDt / 0.5f, 1e-4f);
        float f = t - std::floor(t);
        // Frame 28 gives 0.933 and frame 29 gives 0.967. The t < 1 condition keeps a crossing in
        // the second loop from counting.
        if (crossed_at < 0 && t < 1 && f >= 0.95f) crossed_at = frame;
        if (wrapped_at < 0 && std::floor(t) > std::floor(last)) wrapped_at = frame;
        last = t;
    }
    // 0.5 s clip at 60 frames a second: 0.95 is reached on frame 29 and the loop completes on 30.
    EXPECT_EQ(crossed_at, 29);
    // No tolerance here: a time even slightly under 1 on frame 30 would put the wrap on 31.
    EXPECT_EQ(wrapped_at, 30);
    EXPECT_NEAR(anim->normalized_time(), 2.0f, 1e-4f);
    world.step(kDt);
    EXPECT_NEAR(anim->progress(), kDt / 0.5f, 1e-3f);  // the fraction starts again
}

// The ten frames at normal speed come first so that the held time is above 0; otherwise a clock
// that never ran would pass too. The last step shows that it moves on from the held value.
TEST_F(AnimatorTest, FrozenAtTimeScaleZero) {
    for (int i = 0; i < 10; ++i) world.step(kDt);
    float before = anim->normalized_time();
    ASSERT_GT(before, 0);
    world.set_time_scale(0);
    for (int i = 0; i < 30; ++i) world.step(kDt);
    EXPECT_FLOAT_EQ(anim->normalized_time(), before);
    world.set_time_scale(1);
    world.step(kDt);
    EXPECT_GT(anim->normalized_time(), before);
}

// Flags stay set between the steps of a case, so "summon from attack" has Attacking and Spawning
// both true and shows the "any" transition leaving attack.
TEST_F(AnimatorTest, FlagsSwitchStates) {
    struct Step {
        const char* flag;
        bool value;
        const char* expect;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A transition without "value" waits for true, which is why Attacking=false leaves idle alone.
    const std::vector<Case> cases = {
        {"attack and back", {{"Attacking", true, "attack"}, {"Attacking", false, "idle"}}},
        {"summon from attack", {{"Attacking", true, "attack"}, {"Spawning", true, "summon"}}},
        {"summon ends to idle", {{"Spawning", true, "summon"}, {"Spawning", false, "idle"}}},
        {"flag with no transition here", {{"Attacking", true, "attack"}, {"Unused", true, "attack"}}},
        {"wrong value does nothing", {{"Attacking", false, "idle"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This world replaces the fixture's for the case, so no flag or state carries over from
        // the one before.
        World w;
        ContentLibrary lib("/nonexistent");
        ASSERT_TRUE(lib.load_scene_text(w, kUnit, "unit.json"));
        Animator* a = w.find("Unit")->get_component<Animator>();
        EXPECT_EQ(a->current_state(), "idle");
        for (const auto& s : c.steps) {
            a->set_flag(s.flag, s.value);
            // The flag reads back at once, even "Unused", which no transition names; the state
            // follows in the step below.
            EXPECT_EQ(a->get_flag(s.flag), s.value);
            w.step(kDt);
            EXPECT_EQ(a->current_state(), s.expect) << "after " << s.flag << "=" << s.value;
        }
    }
}

// Spawning stays true, so the "any" transition still matches while summon is playing. If it fired
// again the time would fall back to 0 every frame; instead five frames of a 2 s clip add up to 5 /
// 120, about 0.042.
TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsTarget) {
    anim->set_flag("Spawning", true);
    world.step(kDt);
    ASSERT_EQ(anim->current_state(), "summon");
    for (int i = 0; i < 5; ++i) world.step(kDt);
    EXPECT_NEAR(anim->normalized_time(), 5 * kDt / 2, 1e-4f);
}

// A clip that does not loop stays in its state after its end. normalized_time goes on to 0.5 /
// 0.25 = 2, while progress stops at 1 instead of starting again as it does for a loop.
TEST_F(AnimatorTest, OneShotClipGrowsPastOneWithProgressHeldAtOne) {
    anim->set_flag("Dead", true);
    world.step(kDt);
    ASSERT_EQ(anim->current_state(), "die");
    for (int i = 0; i < 30; ++i) world.step(kDt);  // 0.5 s of a 0.25 s clip
    EXPECT_NEAR(anim->normalized_time(), 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(anim->progress(), 1.0f);
}

TEST(AnimatorData, BadStateMachinesStopTheLoad) {
    register_engine_types();
    struct Case {
        // The members that follow "type" in the component, spliced into the scene text below.
        const char* component;
        // A part of the expected error, so the rest of its wording is free to change.
        const char* message;
    };
    const Case cases[] = {
        {R"("states": [])", "at least one state"},
        {R"("states": [{"name": "a", "length": 0}])", "clip length above 0"},
        {R"("states": [{"name": "a", "length": 1}, {"name": "a", "length": 1}])", "two states named"},
        {R"("states": [{"name": "a", "length": 1}], "default": "b")", "default state \"b\""},
        {R"("states": [{"name": "a", "length": 1}], "transitions": [{"from": "a", "flag": "F", "to": "b"}])",
         "to unknown state \"b\""},
        {R"("states": [{"name": "a", "length": 1}], "transitions": [{"from": "c", "flag": "F", "to": "a"}])",
         "from unknown state \"c\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        World w;
        ContentLibrary lib("/nonexistent");
        std::string text = std::string(R"({"objects": [{"name": "A", "components": [{"type": "Animator", )") +
                           c.component + "}]}]}";
        EXPECT_FALSE(lib.load_scene_text(w, text, "bad.json"));
        EXPECT_NE(lib.last_error().find(c.message), std::string::npos) << lib.last_error();
    }
}

// Staff sits two levels down, under a Body that has no Animator, yet comes before Cloak, a direct
// child: one branch is finished before the next begins. Breadth-first order would put cloak
// second.
TEST(AnimatorHierarchy, OwnAnimatorFirstThenChildrenDepthFirst) {
    register_engine_types();
    World w;
    ContentLibrary lib("/nonexistent");
    const char* text = R"({"objects": [{"name": "Wizard",
      "components": [{"type": "Animator", "states": [{"name": "own", "length": 1}]}],
      "children": [{"name": "Body", "children": [{"name": "Staff",
                      "components": [{"type": "Animator", "states": [{"name": "staff", "length": 1}]}]}]},
                   {"name": "Cloak", "components": [{"type": "Animator", "states": [{"name": "cloak", "length": 1}]}]}]}]})";
    ASSERT_TRUE(lib.load_scene_text(w, text, "wizard.json")) << lib.last_error();
    auto all = animators_in_hierarchy(*w.find("Wizard"));
    // Fatal, because the lines below index three entries.
    ASSERT_EQ(all.size(), 3u);
    // No default is given, so the sole state is current straight after the load and its name tells
    // which animator this is.
    EXPECT_EQ(all[0]->current_state(), "own");
    EXPECT_EQ(all[1]->current_state(), "staff");
    EXPECT_EQ(all[2]->current_state(), "cloak");
}

}  // namespace
}  // namespace cs
