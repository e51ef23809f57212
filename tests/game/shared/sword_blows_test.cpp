/*
 * Feeds SwordBlows a fighting flag and a time step per frame and checks on which frames a blow
 * lands.
 */
#include "game/shared/sword_blows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cs {
namespace {

// Frames of 1/8 s of game time: which ones land a blow, for a swing of half a second.
std::string blows(const std::vector<bool>& fighting, float dt) {
    // One object serves the whole sequence, because the time since the last blow carries over
    // between frames.
    SwordBlows b;
    std::string out;
    for (bool f : fighting) out += b.step(f, 0.5f, dt) ? 'x' : '.';
    return out;
}

// A 0.5 s swing lasts four frames of 0.125 s, so a steady fight strikes on frames 0, 4 and 8.
// Pausing the fight does not reset that wait.
TEST(SwordBlows, OneClashAsTheFightStartsThenOnePerSwing) {
    const bool T = true, F = false;
    struct Case {
        const char* what;
        std::vector<bool> fighting;
        float dt;
        const char* expected;
    };
    const Case cases[] = {
        {"a steady fight", {T, T, T, T, T, T, T, T, T}, 0.125f, "x...x...x"},
        {"no fight, no clash", {F, F, F, F}, 0.125f, "...."},
        {"a flickering fight strikes no faster", {T, F, T, F, T, F, T, F, T}, 0.125f, "x...x...x"},
        {"a fight taken up again within a swing waits for it", {T, F, T, T, T}, 0.125f, "x...x"},
        {"a new fight after more than a swing starts at once", {T, F, F, F, F, F, F, T}, 0.125f, "x......x"},
        {"a stopped game (no game time) strikes only once", {T, T, T, T, T}, 0.0f, "x...."},
    };
    for (const Case& c : cases) EXPECT_EQ(blows(c.fighting, c.dt), c.expected) << c.what;
}

TEST(SwordBlows, AnAbsurdlyShortSwingStillLeavesAFifthOfASecond) {
    SwordBlows b;
    int n = 0;
    // A swing of zero is raised to 0.2 s, about 20 of these steps, which gives five blows in 100.
    for (int i = 0; i < 100; ++i) n += b.step(true, 0.0f, 0.01f);  // one second
    EXPECT_EQ(n, 5);
}

}  // namespace
}  // namespace cs
