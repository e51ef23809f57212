/*
 * Runs named-clip state machines: each step adds to the current state's normalised time, then
 * takes at most one transition whose flag has the wanted value. Flag changes and state changes
 * both clear settled_, which otherwise lets a step skip the transition scan. The current state is
 * kept by name, with a cached index into the state list that is checked against that name before
 * use. validate() checks the loaded settings that the stepping code relies on.
 */
#include "engine/animation/animator.h"

#include <cstdint>
#include <cstring>
#include <set>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace cs {

namespace {
// Names compared in line, eight bytes at a time: flag and state names are short and are compared
// several times a unit each frame.
bool same_name(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    size_t i = 0;
    // An 11-byte name takes one block of eight here and its last three bytes in the loop below.
    // Copying with memcpy keeps the reads legal at any alignment.
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, p + i, 8);
        std::memcpy(&y, q + i, 8);
        if (x != y) return false;
    }
    for (; i < n; ++i)
        if (p[i] != q[i]) return false;
    return true;
}
}  // namespace

void Animator::set_flag(const std::string& flag, bool value) {
    for (auto& f : flags)
        if (same_name(f.name, flag)) {
            // Setting a flag to the value it already has keeps settled_, so repeating it every
            // frame costs no new scan.
            if (f.value != value) settled_ = false;
            f.value = value;
            return;
        }
    flags.push_back({flag, value});
    settled_ = false;
}

bool Animator::get_flag(const std::string& flag) const {
    for (const auto& f : flags)
        if (same_name(f.name, flag)) return f.value;
    return false;
}

float Animator::progress() const {
    const AnimatorState* s = find_state(current);
    if (s && !s->loop) return time >= 1 ? 1.0f : time;
    // Dropping the whole part leaves the current loop's share: 2.25 gives 0.25.
    return time - static_cast<float>(static_cast<long long>(time));
}

const AnimatorState* Animator::find_state(const std::string& name) const {
    for (const auto& s : states)
        if (same_name(s.name, name)) return &s;
    return nullptr;
}

const AnimatorState* Animator::current_state_record() {
    if (state_at_ < states.size() && same_name(states[state_at_].name, current)) return &states[state_at_];
    settled_ = false;  // the state was changed from outside
    const AnimatorState* s = find_state(current);
    // An unknown name stores SIZE_MAX, which fails the bounds check above, so the next call
    // searches again.
    state_at_ = s ? static_cast<size_t>(s - states.data()) : SIZE_MAX;
    return s;
}

void Animator::enter(const AnimatorState& s) {
    current = s.name;
    time = 0;
    // The subtraction needs `s` to be an element of `states` itself, not a copy.
    state_at_ = static_cast<size_t>(&s - states.data());
    settled_ = false;
}

bool Animator::play(const std::string& state) {
    const AnimatorState* s = find_state(state);
    if (!s) {
        Log::errorf("animator on \"{}\": no state \"{}\"", object().name(), state);
        return false;
    }
    enter(*s);
    return true;
}

void Animator::advance(float dt) {
    const AnimatorState* s = current_state_record();
    if (!s) return;
    if (unscaled_time) dt = world().time().real_delta;
    // Dividing by the length turns seconds into clip lengths: 0.5 s at speed 1 in a 2 s clip adds
    // 0.25.
    if (dt > 0 && s->length > 0) time += dt * speed / s->length;
    // One transition a step: the first in data order whose condition holds. A transition from
    // "any" does not restart the state it leads to.
    if (settled_) return;
    for (const auto& t : transitions) {
        // A transition that names the current state as both ends does restart it; only "any" is
        // held back.
        bool from_here = t.from == current || (t.from == "any" && t.to != current);
        if (!from_here || get_flag(t.flag) != t.value) continue;
        if (const AnimatorState* next = find_state(t.to)) enter(*next);
        return;
    }
    settled_ = true;
}

void Animator::awake() {
    world().service<AnimationService>();
    // A state that is already set keeps its name and time.
    if (current.empty() && !states.empty()) {
        const AnimatorState* s = default_state.empty() ? &states.front() : find_state(default_state);
        enter(s ? *s : states.front());
    }
}

std::string Animator::validate() const {
    if (states.empty()) return "an animator needs at least one state";
    std::set<std::string> names;
    for (const auto& s : states) {
        if (s.name.empty() || s.name == "any") return "a state needs a name other than \"any\"";
        if (!names.insert(s.name).second) return "two states named \"" + s.name + "\"";
        // Written as a negated test so that NaN is refused too; advance() divides by this length.
        if (!(s.length > 0)) return "state \"" + s.name + "\" needs a clip length above 0";
    }
    if (!default_state.empty() && !names.count(default_state))
        return "default state \"" + default_state + "\" is not a state";
    // Checked after all the names are collected, so a transition may lead to a state listed later.
    for (const auto& t : transitions) {
        if (t.from != "any" && !names.count(t.from)) return "transition from unknown state \"" + t.from + "\"";
        if (!names.count(t.to)) return "transition to unknown state \"" + t.to + "\"";
        if (t.flag.empty()) return "a transition needs a flag";
    }
    if (speed < 0) return "speed must not be negative";
    return {};
}

std::vector<Animator*> animators_in_hierarchy(const SceneObject& root) {
    return root.get_components_in_children<Animator>();
}

// The cached index and settled_ are not registered, as both can be worked out again from the
// fields that are.
void register_animation_types() {
    TypeRegistry::global()
        .add<Animator>("Animator")
        .setting("states", &Animator::states)
        .option("transitions", &Animator::transitions)
        .option("default", &Animator::default_state)
        .option("speed", &Animator::speed)
        .option("unscaledTime", &Animator::unscaled_time)
        .state("current", &Animator::current)
        .state("time", &Animator::time)
        .state("flags", &Animator::flags);
}

}  // namespace cs
