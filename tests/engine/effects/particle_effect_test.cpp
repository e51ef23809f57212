/*
 * Loads a one-object scene with a particle effect from JSON text, steps the world at a fixed 0.05
 * s and checks how many particles were emitted, how many are alive and when playing ends. Expected
 * counts follow from rate, lifetime and duration multiplied by the stepped time.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/effects/particle_effect.h"
#include "engine/engine_types.h"
#include "engine/scene/content_library.h"

namespace cs {
namespace {

constexpr float kDt = 0.05f;

// fields is spliced into the JSON after a comma, so it needs at least one member and no trailing
// comma. Returns null when no object "Dust" is found, for instance after a failed load.
ParticleEffect* load(World& w, ContentLibrary& lib, const std::string& fields) {
    register_engine_types();
    std::string text = R"({"objects": [{"name": "Dust", "components": [{"type": "ParticleEffect", )" + fields + "}]}]}";
    EXPECT_TRUE(lib.load_scene_text(w, text, "fx.json")) << lib.last_error();
    auto o = w.find("Dust");
    return o ? o->get_component<ParticleEffect>() : nullptr;
}

TEST(ParticleEffect, PlayStopAndEmission) {
    World w;
    ContentLibrary lib("/nonexistent");
    ParticleEffect* fx = load(w, lib, R"("autoPlay": false, "rate": 20, "lifetime": 0.5)");
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->is_playing());
    w.step(kDt);
    EXPECT_EQ(fx->emitted, 0);

    fx->play();
    EXPECT_TRUE(fx->is_playing());
    for (int i = 0; i < 20; ++i) w.step(kDt);  // 1 s at 20 a second
    EXPECT_EQ(fx->emitted, 20);
    EXPECT_EQ(fx->alive(), 10);  // the last half second's worth

    fx->stop();
    EXPECT_FALSE(fx->is_playing());
    EXPECT_EQ(fx->alive(), 0);
    w.step(kDt);
    // Stopping also sets the count back, and a further frame adds nothing to it.
    EXPECT_EQ(fx->emitted, 0);
}

// A huge rate, or a huge frame from a time scale of 1e10, emits a bounded number of particles a
// frame, and the count never wraps.
TEST(ParticleEffect, EmissionIsBoundedPerFrame) {
    World w;
    ContentLibrary lib("/nonexistent");
    ParticleEffect* fx = load(w, lib, R"("rate": 1e30, "lifetime": 1e30)");
    ASSERT_NE(fx, nullptr);
    w.set_time_scale(1e10f);
    for (int i = 0; i < 3; ++i) w.step(kDt);
    EXPECT_GT(fx->emitted, 0);
    EXPECT_LE(fx->emitted, 30000);
    // With a lifetime of 1e30 no particle dies, so both counts must agree.
    EXPECT_EQ(fx->alive(), fx->emitted);
    // Five short of the largest int, one more frame would overflow the count; it has to stay at
    // the maximum.
    fx->emitted = std::numeric_limits<int>::max() - 5;  // a very long run
    w.step(kDt);
    EXPECT_EQ(fx->emitted, std::numeric_limits<int>::max());
    EXPECT_EQ(fx->alive(), fx->emitted);
}

TEST(ParticleEffect, OneShotEndsAfterDurationAndLastParticle) {
    World w;
    ContentLibrary lib("/nonexistent");
    ParticleEffect* fx = load(w, lib, R"("loop": false, "duration": 0.5, "rate": 10, "lifetime": 0.25)");
    ASSERT_TRUE(fx->is_playing());  // played on awake
    int frames = 0;
    // The limit of 100 frames ends the loop if the effect never finishes.
    while (fx->is_playing() && frames < 100) {
        w.step(kDt);
        ++frames;
    }
    EXPECT_EQ(frames, 15);       // 0.5 s of emission + 0.25 s for the last particle
    EXPECT_EQ(fx->emitted, 5);   // emission stopped at the duration
}

TEST(ParticleEffect, StandsStillAtTimeScaleZero) {
    World w;
    ContentLibrary lib("/nonexistent");
    ParticleEffect* fx = load(w, lib, R"("loop": false, "duration": 0.1)");
    w.set_time_scale(0);
    // Fifty frames are 2.5 s unscaled, far beyond the 0.1 s duration, yet no effect time passes.
    for (int i = 0; i < 50; ++i) w.step(kDt);
    EXPECT_TRUE(fx->is_playing());
    EXPECT_FLOAT_EQ(fx->elapsed, 0);
}

TEST(ParticleEffect, BadSettingsStopTheLoad) {
    // A zero duration is tried together with loop switched off, as a one-shot.
    for (const char* fields : {R"("lifetime": 0)", R"("rate": -1)", R"("loop": false, "duration": 0)"}) {
        World w;
        ContentLibrary lib("/nonexistent");
        register_engine_types();
        std::string text = std::string(R"({"objects": [{"name": "Dust", "components": [{"type": "ParticleEffect", )") +
                           fields + "}]}]}";
        EXPECT_FALSE(lib.load_scene_text(w, text, "fx.json")) << fields;
    }
}

}  // namespace
}  // namespace cs
