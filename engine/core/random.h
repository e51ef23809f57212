#pragma once
// The one seeded random source of a world, so that a seeded run repeats exactly.

#include <cstdint>
#include <random>

namespace cs {

class Random {
public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    void seed(uint64_t seed) { engine_.seed(seed); }

    // A float in [a, b], both ends included.
    float range(float a, float b);
    // An int in [a, b): b excluded; a when b <= a.
    int range(int a, int b);
    // A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

}  // namespace cs
