#pragma once
// Stars of a won level: 1 to 3 by how much of the player's castle strength is left (3 at 90 % or
// more, 2 at 50 % or more, else 1). The best of each level is kept in the device's store under a
// key of its own ("stars" and the 0-based level index), beside the progress; it is only raised.

#include <string>

namespace cs {

constexpr int kMostStars = 3;

// The stars for a win with `left` of the castle's `start` strength standing (1 with no start).
int stars_for_strength(float left, float start);
// The best stars of a level (0: never won).
int best_stars(int level);
// Keeps `stars` for the level when it beats the best so far (saved at once); true when it did.
bool record_stars(int level, int stars);
// The best stars of every level, added up.
int total_stars();
// The sprite that shows `stars` of three ("stars_0" to "stars_3").
std::string stars_sprite(int stars);

}  // namespace cs
