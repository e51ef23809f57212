#pragma once
// The clash of a melee unit's blows. Damage flows on continuously while a unit fights, but the ear
// wants one clash per swing: the first as the fight starts, then one each time the attack clip
// comes round, on game time (so x2 speed doubles them and a stopped game stops them). The clashes
// of all units share the crowd cap of sounds.h.

namespace cs {

class Animator;
class Audio;

class SwordBlows {
public:
    // One frame of `dt` seconds of game time; true when a blow lands in it. A unit whose fighting
    // flickers off and on strikes no faster than once a swing.
    bool step(bool fighting, float swing_seconds, float dt);
    // One frame of a unit with this animator: it fights while its "Attacking" flag is set, and a
    // swing lasts its current clip. Plays the clash on each blow.
    void update(const Animator* animator, float dt, Audio& audio);

private:
    float since_last_ = -1;  // game seconds since the last blow; below 0: none yet
};

}  // namespace cs
