#pragma once
// Frame time of a world. Game time is real time times the time scale.

#include <cstdint>

namespace cs {

struct Time {
    float delta = 0;             // this frame's game time (real delta x time scale)
    float real_delta = 0;        // this frame's real time
    float time_scale = 1;        // 0 stops game time: waits, damage and motion
    double time = 0;             // game time since the world started
    double real = 0;             // real time since the world started
    uint64_t frame = 0;          // frames stepped so far; the current frame while stepping
    static constexpr float kFixedStep = 0.02f;  // one physics step, in game time
};

}  // namespace cs
