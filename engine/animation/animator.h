#pragma once
// The animator: a state machine over named clips, driven by boolean flags.
//
// States come from data (name, clip length in seconds, loop flag); transitions switch state when
// a flag takes a value, from one state or from any state. The normalised time of the current
// state counts clip lengths played since the state was entered: its whole part is the number of
// completed loops and its fraction the progress through the current one. For a clip that does
// not loop the time keeps growing past 1 as well (the clip holds its last pose); progress() then
// stays at 1. Time advances in game time, so it stands still at time scale 0, unless the animator
// runs on unscaled (real) time, as screen fades do.
//
//   {"type": "Animator", "default": "idle",
//    "states": [{"name": "idle", "length": 1, "loop": true}, {"name": "attack", "length": 0.8}],
//    "transitions": [{"from": "idle", "flag": "Attacking", "value": true, "to": "attack"},
//                    {"from": "attack", "flag": "Attacking", "value": false, "to": "idle"}]}

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/advancing_service.h"
#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/world.h"

namespace cs {

struct AnimatorState {
    std::string name;
    float length = 1;  // seconds
    bool loop = true;
    static void describe(RecordFields<AnimatorState>& f) {
        f.field("name", &AnimatorState::name).field("length", &AnimatorState::length).field("loop", &AnimatorState::loop, false);
    }
};

struct AnimatorTransition {
    std::string from;  // a state name, or "any"
    std::string flag;
    bool value = true;
    std::string to;
    static void describe(RecordFields<AnimatorTransition>& f) {
        f.field("from", &AnimatorTransition::from)
            .field("flag", &AnimatorTransition::flag)
            .field("value", &AnimatorTransition::value, false)
            .field("to", &AnimatorTransition::to);
    }
};

struct AnimatorFlag {
    std::string name;
    bool value = false;
    static void describe(RecordFields<AnimatorFlag>& f) {
        f.field("name", &AnimatorFlag::name).field("value", &AnimatorFlag::value);
    }
};

class Animator : public Component {
public:
    // ---- settings ----
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string default_state;  // the first state when empty
    float speed = 1;
    bool unscaled_time = false;  // true: advances in real time, also while the game is paused

    // ---- run-time state (dumped) ----
    std::string current;
    float time = 0;  // normalised time of the current state
    std::vector<AnimatorFlag> flags;

    // Flags by name; an unknown flag reads false and is created when set.
    void set_flag(const std::string& flag, bool value);
    bool get_flag(const std::string& flag) const;

    const std::string& current_state() const { return current; }
    // Normalised time of the current state on the first (only) layer.
    float normalized_time() const { return time; }
    // Progress through the current loop, 0..1 (a finished one-shot clip stays at 1).
    float progress() const;
    bool is_in_state(const std::string& name) const { return current == name; }
    // Enters a state at once, from its start; false (with an error line) for an unknown name.
    bool play(const std::string& state);

    // Moves time on by `dt` seconds of game time (an unscaled animator takes the frame's real
    // time instead), then follows the first transition that holds.
    void advance(float dt);

    void awake() override;
    std::string validate() const override;

private:
    const AnimatorState* find_state(const std::string& name) const;
    // The current state, from the one found last while its name still matches.
    const AnimatorState* current_state_record();
    void enter(const AnimatorState& s);

    size_t state_at_ = SIZE_MAX;  // index of the current state in `states`, when known
    // The transitions only read the state and the flags: once none held, none holds until one
    // of those changes.
    bool settled_ = false;
};

// Every animator of `root`'s hierarchy, its own first, then depth first.
std::vector<Animator*> animators_in_hierarchy(const SceneObject& root);

// Advances every active animator once a frame (in game time; unscaled ones take real time).
using AnimationService = AdvancingService<Animator>;

void register_animation_types();

}  // namespace cs
