#pragma once
// Scenario scripts: timed player actions and checks of a run, in JSON.
//
//   {"scene": "GamePlay", "seed": 1, "frame_time": 0.0166667, "screen": [1280, 720],
//    "steps": [{"at": 0.5, "tap": [640, 300]}, {"at": 2, "dump": true}, {"at": 9, "quit": true}]}
//
// "at" is seconds of real time since the start; steps due at the same frame run in file order,
// before that frame's work. Screen points are pixels with the origin at the bottom left.
// A "tap" is a touch (and the pointer) pressed in one frame and released in the next; a "drag" is
// the pointer (a mouse) pressed, moved in a straight line over its seconds, and released; finger
// gestures are written frame by frame with "touches". A "key" is a key pressed in one frame and
// released in the next; "type" types text (into the focused text field), e.g.
//   {"at": 1, "click": "Join address"}, {"at": 1.1, "key": "end"}, {"at": 1.2, "type": ":27650"}
// Every action is one entry of ScenarioPlayer::actions(). A step that cannot be carried out ends
// the run, unless it says "expect_error": true (then it must fail, and the run goes on).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace cs {

struct ScenarioStep {
    double at = 0;
    std::string action;  // the step's one action key
    nlohmann::json arg;  // its value
    bool expect_error = false;  // the step is meant to fail: its line is written and the run goes on
};

struct Scenario {
    std::string scene;
    std::optional<uint64_t> seed;
    std::optional<float> frame_time;
    std::optional<Vec2> screen;
    std::vector<ScenarioStep> steps;  // sorted by "at", file order kept for equal times

    // Parses a script; on failure returns false and sets `error` to one line.
    static bool parse(const std::string& text, Scenario& out, std::string& error);
    // The time of the last step, 0 without steps.
    double last_step_time() const { return steps.empty() ? 0 : steps.back().at; }
};

// Plays a scenario's steps into a world, frame by frame.
class ScenarioPlayer {
public:
    // One action a step may take: its name, the form of its argument, the check of an argument
    // (false when it cannot be taken; `why` then says why, or stays empty when the argument does
    // not have the form), and what it does: empty when done, else why the step could not be
    // carried out.
    struct Action {
        const char* name;
        const char* form;
        bool (*check)(const nlohmann::json& arg, std::string& why);
        std::string (*run)(ScenarioPlayer& player, const ScenarioStep& step);
    };
    // Every action, in the order the README lists them.
    static const std::vector<Action>& actions();
    static const Action* action(const std::string& name);

    // The interface module answers "click" steps: a click on the named button through the
    // event system. Returns false (after logging) when there is no such button.
    using ClickHandler = std::function<bool(World&, const std::string&)>;

    ScenarioPlayer(World& world, const Scenario& scenario);
    void set_click_handler(ClickHandler h) { click_ = std::move(h); }
    // Called for "dump" steps.
    void set_dump_handler(std::function<void()> h) { dump_ = std::move(h); }

    // Runs every step due by `real_time` (the real time at the start of the coming frame), and
    // the follow-ups of taps and drags begun in earlier frames.
    void before_frame(double real_time, float frame_time);
    bool quit_requested() const { return quit_; }
    // A step could not be carried out (a missing object, field or button, a value the field
    // refuses), or one meant to fail did not; the line saying why is written.
    bool failed() const { return failed_; }
    bool finished() const { return next_ >= scenario_.steps.size() && pending_.empty(); }

private:
    void run(const ScenarioStep& step);
    // The object of that name or path, shown or not; nullptr with `why` set when there is none.
    SceneObject* object_named(const std::string& name, std::string& why);
    Component* component_of(SceneObject& o, const std::string& type, std::string& why);
    // The template of that name, empty without a line when the content has none.
    ObjectRef template_named(const std::string& name);
    std::string set_field(const nlohmann::json& a);

    struct Pending {
        enum class Kind { tap_release, drag, key_release } kind;
        Vec2 from, to;
        double start = 0, seconds = 0;
        std::string key;  // key_release
    };

    World& world_;
    const Scenario& scenario_;
    size_t next_ = 0;
    std::vector<Pending> pending_;
    bool quit_ = false;
    bool failed_ = false;
    ClickHandler click_;
    std::function<void()> dump_;
};

}  // namespace cs
