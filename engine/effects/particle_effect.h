#pragma once
// A particle effect: emission settings, its play/stop state, and the particles it shows as
// camera-facing discs.
//
// While playing it emits `rate` particles a second, each living `lifetime` seconds; a looping
// effect emits until stopped, a one-shot effect for `duration` seconds and is done once its last
// particle has died. stop() ends emission and clears the particles at once, so is_playing() is
// false right after it. Time is game time: an effect stands still at time scale 0.

#include <string>

#include "engine/core/advancing_service.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/view/draw_items.h"

namespace cs {

class ParticleEffect : public Component, public SceneDrawable {
public:
    // ---- run-time state (dumped) ----
    // First, with the emission state after it: what advance() reads and writes every frame then
    // shares the component's cache line (thousands of effects are advanced a frame).
    bool playing = false;
    float elapsed = 0;  // seconds since play()
    int emitted = 0;    // particles emitted since play()

private:
    float emit_carry_ = 0;
    float emit_end_ = 0;  // elapsed time at which emission stopped (one-shot)

public:
    // ---- settings ----
    bool auto_play = true;
    bool loop = true;
    float duration = 1;  // seconds of emission of a one-shot effect
    float rate = 10;     // particles a second
    float lifetime = 1;  // seconds each particle lives
    float speed = 1;     // start speed, units a second
    Color color = Color::white();
    float size = 1;
    std::string sprite;  // particle image; empty for the renderer's default

    void play();
    void stop();
    bool is_playing() const { return playing; }
    // Particles alive now (emitted within the last `lifetime` seconds).
    int alive() const;

    void advance(float dt);

    void awake() override;
    std::string validate() const override;
    // The live particles, each on a path of its own that stays the same from frame to frame.
    void describe(SceneItems& out) const override;
};

// Advances every active particle effect once a frame in game time.
using EffectsService = AdvancingService<ParticleEffect>;

void register_effects_types();

}  // namespace cs
