#pragma once
// The single-player battle manager's class-level members that the other battle behaviours share.
// They live for the whole run; the battle manager resets them at every battle start.

namespace cs {

class Manager {
public:
    static int enemiesKilled;  // +1 for each enemy unit that dies
    static bool gameOver;      // the battle is lost or given up
    static bool victory;       // the battle is won
};

}  // namespace cs
