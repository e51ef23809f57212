/*
 * Keeps no list of particles: the whole effect is a clock (elapsed), a running count (emitted) and
 * a fractional remainder. play() resets these, advance() moves them on, and alive() and describe()
 * work out the visible particles from them. A particle is just its index, from which its birth
 * time and direction follow, so drawing changes no state.
 */
#include "engine/effects/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace cs {

namespace {
// However fast the rate or long the frame, one frame emits at most this many particles; what is
// beyond it is dropped, not carried into later frames.
constexpr double kMaxEmittedPerFrame = 10000;
}  // namespace

void ParticleEffect::play() {
    playing = true;
    elapsed = 0;
    emitted = 0;
    emit_carry_ = 0;
    // -1 marks emission without an end. The choice is fixed here, so changing loop or duration
    // during play takes effect at the next play().
    emit_end_ = loop ? -1 : duration;
}

void ParticleEffect::stop() {
    playing = false;
    emitted = 0;
    emit_carry_ = 0;
}

int ParticleEffect::alive() const {
    if (!playing || rate <= 0) return 0;
    // Emission runs from 0 to `end`; particles emitted after elapsed - lifetime are still alive.
    float end = emit_end_ < 0 ? elapsed : std::min(elapsed, emit_end_);
    // For a looping effect with rate 10, lifetime 1 and elapsed 2.5, the span is 1.5 to 2.5 and
    // gives 10. The small subtraction stops float noise from rounding a whole number up.
    float from = std::max(0.0f, elapsed - lifetime);
    if (end <= from) return 0;
    double n = std::ceil(static_cast<double>(end - from) * rate - 1e-4);
    // Compared as doubles first, so a count too large for int is never cast.
    return n >= emitted ? emitted : static_cast<int>(n);
}

void ParticleEffect::advance(float dt) {
    if (!playing || dt <= 0) return;
    float before = elapsed;
    elapsed += dt;
    float end = emit_end_ < 0 ? elapsed : std::min(elapsed, emit_end_);
    // Only the part of the frame before the emission end emits: with the end at 1, a step from 0.9
    // to 1.2 counts 0.1 seconds.
    if (end > before) {
        double carry = std::min(static_cast<double>(emit_carry_) + static_cast<double>(end - before) * rate,
                                kMaxEmittedPerFrame);
        // At rate 10 and 0.016 s frames the carry grows by 0.16; the seventh frame reaches 1.12,
        // emits one and keeps 0.12. The tolerance can round up, which would leave a negative
        // remainder, hence the clamp below.
        int n = static_cast<int>(carry + 1e-4);
        emitted = n > std::numeric_limits<int>::max() - emitted ? std::numeric_limits<int>::max() : emitted + n;
        emit_carry_ = static_cast<float>(std::max(0.0, carry - n));
    }
    // The last particle may be born right at the emission end, so playing lasts one lifetime
    // longer.
    if (emit_end_ >= 0 && elapsed >= emit_end_ + lifetime) playing = false;
}

void ParticleEffect::awake() {
    world().service<EffectsService>();
    if (auto_play) play();
}

std::string ParticleEffect::validate() const {
    if (rate < 0) return "rate must not be negative";
    if (!(lifetime > 0)) return "lifetime must be above 0";
    if (!loop && !(duration > 0)) return "a one-shot effect needs a duration above 0";
    if (size < 0) return "size must not be negative";
    return {};
}

namespace {
// A small, stable hash for particle directions (the same particle keeps its path every frame).
float hash01(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    // 24 bits fit a float exactly, so the result is at least 0 and always below 1.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0x1000000);
}
}  // namespace

void ParticleEffect::describe(SceneItems& out) const {
    if (!active() || !is_playing() || rate <= 0) return;
    const SceneObject& o = object();
    Vec3 origin = o.position();
    // Only the newest indices can still be alive: rate 10 and lifetime 1 give 11, so with 25
    // emitted the loop starts at 14.
    int window = static_cast<int>(std::ceil(rate * lifetime)) + 1;
    for (int j = std::max(0, emitted - window); j < emitted; ++j) {
        float age = elapsed - static_cast<float>(j) / rate;
        if (age < 0 || age >= lifetime) continue;
        float t = age / lifetime;
        // Directions spread over the upper half, biased upwards.
        float yaw = hash01(o.serial(), static_cast<uint64_t>(j) * 2) * 2 * kPi;
        float up = 0.25f + 0.75f * hash01(o.serial(), static_cast<uint64_t>(j) * 2 + 1);
        // Makes dir unit length, so speed * age is the true distance travelled.
        float side = std::sqrt(std::max(0.0f, 1 - up * up));
        Vec3 dir{std::cos(yaw) * side, up, std::sin(yaw) * side};
        Billboard b;
        b.center = origin + dir * (speed * age);
        float s = size * (0.6f + 0.8f * t);
        b.size = {s, s};
        b.color = with_alpha(color, 1 - t);
        b.round = true;
        out.billboards.push_back(b);
    }
}

void register_effects_types() {
    TypeRegistry::global()
        .add<ParticleEffect>("ParticleEffect")
        .option("autoPlay", &ParticleEffect::auto_play)
        .option("loop", &ParticleEffect::loop)
        .option("duration", &ParticleEffect::duration)
        .option("rate", &ParticleEffect::rate)
        .option("lifetime", &ParticleEffect::lifetime)
        .option("speed", &ParticleEffect::speed)
        .option("color", &ParticleEffect::color)
        .option("size", &ParticleEffect::size)
        .option("sprite", &ParticleEffect::sprite)
        .state("playing", &ParticleEffect::playing)
        .state("elapsed", &ParticleEffect::elapsed)
        .state("emitted", &ParticleEffect::emitted)
        .op("play", &ParticleEffect::play)
        .op("stop", &ParticleEffect::stop);
}

}  // namespace cs
