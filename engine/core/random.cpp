#include "engine/core/random.h"

namespace cs {

float Random::range(float a, float b) {
    if (b < a) std::swap(a, b);
    // 24 random bits over 2^24 steps give exactly representable values, both ends reachable.
    uint64_t bits = engine_() >> 40;
    float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
    return a + (b - a) * t;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(engine_() % span));
}

}  // namespace cs
