/*
 * Runs routines and delayed calls on a World stepped in frames of 0.1 s, and counts the frames
 * until they act. Both are measured in game time, so the time scale stretches, shortens or holds
 * them. A routine starts at once and runs to its first wait; after that world.step resumes it.
 * Destroying its object or stopping its routines ends it for good, which routine_count shows.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "support/recorder.h"

namespace cs {
namespace {

struct Waiter : Behaviour {
    // 0 before the routine starts, 1 while it waits, 2 once the wait is over.
    int stage = 0;
    Routine run(double seconds) {
        stage = 1;
        co_await wait(seconds);
        stage = 2;
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { test::register_test_types(); }
    // Frames of 0.1 s until the waiter reaches stage 2; -1 when it has not after 100 frames.
    int frames_until_done(Waiter& w) {
        for (int i = 1; i <= 100; ++i) {
            world.step(0.1f);
            if (w.stage == 2) return i;
        }
        return -1;
    }
    World world;
};

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScale) {
    struct Case {
        float scale;
        int frames;
    };
    for (Case c : {Case{1.0f, 5}, Case{0.5f, 10}, Case{2.0f, 3}}) {
        World w;
        auto* waiter = w.create("w")->add_component<Waiter>();
        w.set_time_scale(c.scale);
        waiter->start_routine(waiter->run(0.5));
        EXPECT_EQ(waiter->stage, 1) << "a routine runs to its first wait at once";
        int frames = 0;
        // The bound of 100 frames makes a wait that never ends a failure instead of a hang.
        while (waiter->stage != 2 && frames < 100) {
            w.step(0.1f);
            ++frames;
        }
        // 2.0 x 0.1 = 0.2 per frame: 0.6 >= 0.5 after three frames.
        EXPECT_EQ(frames, c.frames) << "time scale " << c.scale;
    }
}

// Were the 50 paused frames counted, the wait would end on the first frame after resuming; it
// takes the full two, 0.2 / 0.1.
TEST_F(RoutineTest, TimeScaleZeroHoldsAWaitUntilResumed) {
    auto* w = world.create("w")->add_component<Waiter>();
    w->start_routine(w->run(0.2));
    world.set_time_scale(0);
    for (int i = 0; i < 50; ++i) world.step(0.1f);
    EXPECT_EQ(w->stage, 1);
    world.set_time_scale(1);
    EXPECT_EQ(frames_until_done(*w), 2);
}

// A wait of 0 still suspends: stage is 1 after the start and 2 after one step.
TEST_F(RoutineTest, ZeroWaitLastsOneFrame) {
    auto* w = world.create("w")->add_component<Waiter>();
    w->start_routine(w->run(0));
    EXPECT_EQ(w->stage, 1);
    EXPECT_EQ(frames_until_done(*w), 1);
}

TEST_F(RoutineTest, RoutineEndsWithItsObject) {
    auto* w = world.create("w")->add_component<Waiter>();
    w->start_routine(w->run(1.0));
    EXPECT_EQ(world.routine_count(), 1u);
    world.destroy(&w->object());
    world.step(0.1f);
    EXPECT_EQ(world.routine_count(), 0u);
    // These 2 s run well past the 1 s at which the wait was due.
    for (int i = 0; i < 20; ++i) world.step(0.1f);  // nothing resumes a freed routine
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutine) {
    struct SelfStopper : Behaviour {
        int after = 0;
        Routine run() {
            co_await next_frame();
            // The routine is still running when it stops itself, so its frame has to last until
            // the next co_await. There it suspends and is not resumed, which leaves after at 0.
            stop_all_routines();
            co_await next_frame();
            ++after;
        }
    };
    auto* s = world.create("s")->add_component<SelfStopper>();
    s->start_routine(s->run());
    for (int i = 0; i < 5; ++i) world.step(0.1f);
    EXPECT_EQ(s->after, 0);
    EXPECT_EQ(world.routine_count(), 0u);
}

TEST_F(RoutineTest, DelayedCallsByNameOnceAndRepeating) {
    auto* once = world.create("once")->add_component<test::Recorder>();
    auto* rep = world.create("rep")->add_component<test::Recorder>();
    once->invoke("Hit", 0.3f);
    // First delay, then the interval between repeats.
    rep->invoke("Hit", 0.2f, 0.5f);
    std::vector<int> once_hits, rep_hits;
    for (int i = 0; i < 14; ++i) {  // 1.4 s in frames of 0.1
        world.step(0.1f);
        once_hits.push_back(once->hits);
        rep_hits.push_back(rep->hits);
    }
    // Entry i is read after frame i + 1, so the call due at 0.3 s shows from index 2.
    EXPECT_EQ(once_hits, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    // Due at 0.2, 0.7 and 1.2 seconds.
    EXPECT_EQ(rep_hits, (std::vector<int>{0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3}));
    EXPECT_TRUE(rep->is_invoking("Hit"));
    rep->cancel_invoke("Hit");
    // The next repeat would fall due at 1.7 s, inside this extra second, so hits staying at 3
    // proves the cancel.
    for (int i = 0; i < 10; ++i) world.step(0.1f);
    EXPECT_EQ(rep->hits, 3);
    EXPECT_FALSE(once->is_invoking("Hit"));
}

// An operation name that is not known costs one log line and does not keep the valid call beside
// it from running.
TEST_F(RoutineTest, DelayedCallsHoldWhilePausedAndLogUnknownOperations) {
    Log::clear();
    auto* r = world.create("r")->add_component<test::Recorder>();
    r->invoke("Hit", 0.1f);
    r->invoke("NoSuchThing", 0.1f);
    world.set_time_scale(0);
    for (int i = 0; i < 10; ++i) world.step(0.1f);
    EXPECT_EQ(r->hits, 0);
    world.set_time_scale(1);
    world.step(0.1f);
    EXPECT_EQ(r->hits, 1);
    EXPECT_EQ(Log::count("has no operation \"NoSuchThing\""), 1);
}

}  // namespace
}  // namespace cs
