/*
 * Turns a JSON scenario text into a time-ordered list of steps and plays those steps into a
 * running world. Scenario::parse checks each step's action and argument against the same action
 * table that later runs it, so a malformed script is refused before play starts. The frame loop
 * then calls before_frame once ahead of each world step: it first finishes taps, drags and key
 * presses begun earlier, then runs the steps that have come due. Checks and actions answer with a
 * text, where empty means success, and run turns that answer into a log line and the failed_ flag.
 * One failed or quit step stops the rest.
 */
#include "app/scenario.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/data_json.h"

namespace cs {

namespace {

using nlohmann::json;

// An action's answer when the one it asked (the click handler) has written the line already.
const char kWrittenAlready[] = "(its line is written)";

// A number as the content reader takes a float: within the float range. `why` says what is wrong.
bool float_of(const json& j, float& out, std::string& why) {
    try {
        // Whole numbers and fractions both go in as a double, so 3 and 3.0 meet the same range
        // check.
        out = data_float(j.is_number() ? Data(j.get<double>()) : to_data(j));
        return true;
    } catch (const FieldError& e) {
        why = e.what();
        return false;
    }
}

// Whether `j` is a list of `n` numbers within the float range; `why` names a number beyond it.
bool numbers(const json& j, size_t n, std::string& why) {
    // A wrong shape leaves `why` empty. For a tap given [1, 2, 3], argument_fault then answers
    // "tap" expects [x, y] instead of naming one bad number.
    if (!j.is_array() || j.size() != n) return false;
    float f = 0;
    for (const auto& e : j)
        if (!e.is_number() || !float_of(e, f, why)) return false;
    return true;
}

// Makes no checks of its own: numbers(j, 2, ...) must have accepted `j` first, because indexing a
// const JSON list past its end is undefined. The same holds for vec3_of with three numbers.
Vec2 point_of(const json& j) { return {j[0].get<float>(), j[1].get<float>()}; }
Vec3 vec3_of(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// A missing key and a value that is not a string both give an empty string, so the caller's lookup
// by that name is what reports the mistake.
std::string str(const json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json& member(const json& j, const char* key) {
    static const json none;
    auto it = j.find(key);
    return it == j.end() ? none : *it;
}

// ---- argument checks: false when the argument cannot be taken; `why` left empty when it does
// not have the action's form, else naming what is wrong with it ----

bool a_point(const json& a, std::string& why) { return numbers(a, 2, why); }
bool a_string(const json& a, std::string&) { return a.is_string(); }
bool a_any(const json&, std::string&) { return true; }
bool a_number(const json& a, std::string& why) {
    float f = 0;
    return a.is_number() && float_of(a, f, why);
}

// Game time runs at this many times real time at most: beyond, a frame's game time outruns
// every timer and the clock soon leaves the float range.
constexpr float kMaxTimeScale = 1000;

// The type check comes first, so the conversion below works on a number within the float range. A
// text such as "fast" fails with `why` empty and gets the general form message; 1001 gets the
// message about the range.
bool a_time_scale(const json& a, std::string& why) {
    if (!a_number(a, why)) return false;
    float f = a.get<float>();
    if (f >= 0 && f <= kMaxTimeScale) return true;
    why = "the time scale must be from 0 to 1000";
    return false;
}

bool a_drag(const json& a, std::string& why) {
    // The order matters: member() is asked before a["seconds"] is read, since reading an absent
    // key of a const object is undefined.
    if (!a.is_object() || !numbers(member(a, "from"), 2, why) || !numbers(member(a, "to"), 2, why) ||
        !a_number(member(a, "seconds"), why))
        return false;
    // Zero is allowed: before_frame treats such a drag as complete the next time it runs.
    if (a["seconds"].get<float>() >= 0) return true;
    why = "\"seconds\" must not be below 0";
    return false;
}

bool a_touches(const json& a, std::string& why) {
    // An empty list passes, and the action then hands the input service a list with no touches.
    if (!a.is_array()) return false;
    for (const auto& t : a)
        if (!numbers(t, 4, why)) return false;
    return true;
}

// Only the shape is checked here. Whether the object, behaviour and operation exist is found out
// when the step runs, as earlier steps may spawn objects or change the scene.
bool a_call(const json& a, std::string&) { return a.is_object() && a.contains("object"); }
// Asks for "value" alone because the target can be named in two ways: by "static", or by "object",
// "behaviour" and "field".
bool a_set(const json& a, std::string&) { return a.is_object() && a.contains("value"); }
bool a_placed(const json& a, std::string& why) { return a.is_object() && numbers(member(a, "position"), 3, why); }

// Why the argument of `action` cannot be taken ("\"tap\" expects [x, y]"), or empty.
std::string argument_fault(const ScenarioPlayer::Action& action, const json& arg) {
    // Called both while reading the script and again just before a step runs. A time scale of 2000
    // gives "time_scale": the time scale must be from 0 to 1000.
    std::string why;
    if (action.check(arg, why)) return "";
    const std::string name = std::string("\"") + action.name + "\"";
    return why.empty() ? name + " expects " + action.form : name + ": " + why;
}

// After a failure `out` may hold the fields and steps read so far, so it is to be used only when
// this returns true. The form `return error = ..., false` sets the message and returns false in
// one statement.
bool read_script(const std::string& text, Scenario& out, std::string& error) {
    nlohmann::json j;
    if (!read_json(text, j, error)) return false;
    if (!j.is_object()) {
        error = "a scenario must be a JSON object";
        return false;
    }
    // Steps are appended further down, so without this reset a Scenario used twice would keep the
    // earlier script's steps and settings.
    out = Scenario{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        if (k == "scene") {
            if (!v.is_string()) return error = "\"scene\" must be a scene name", false;
            out.scene = v.get<std::string>();
        } else if (k == "seed") {
            if (!v.is_number_integer() && !v.is_number_unsigned()) return error = "\"seed\" must be an integer", false;
            out.seed = v.get<uint64_t>();
        } else if (k == "frame_time") {
            // Checked as the float the frame loop steps by: a value that rounds to 0 never ends.
            constexpr float kShortestFrame = 1e-4f;
            // A value that is not a number becomes 0, falls below the shortest frame and is
            // refused with the same message.
            float f = v.is_number() ? v.get<float>() : 0;
            if (!(f >= kShortestFrame && f <= 1))
                return error = "\"frame_time\" must be a number of seconds from 0.0001 to 1", false;
            out.frame_time = f;
        } else if (k == "screen") {
            std::string why;
            // a_point has to stand first: the short circuit keeps point_of away from a value that
            // is not two numbers. Its `why` is dropped, as one message serves all these faults.
            if (!a_point(v, why) || point_of(v).x < 1 || point_of(v).y < 1)
                return error = "\"screen\" must be [width, height]", false;
            out.screen = point_of(v);
        } else if (k == "steps") {
            if (!v.is_array()) return error = "\"steps\" must be a list", false;
            for (size_t i = 0; i < v.size(); ++i) {
                const auto& s = v[i];
                // Counts from 1 in the order written, before sorting, so the number leads to the
                // entry in the script even when its time puts it elsewhere in the run.
                std::string where = "step " + std::to_string(i + 1);
                if (!s.is_object()) return error = where + ": must be an object", false;
                auto at = s.find("at");
                if (at == s.end() || !at->is_number() || at->get<double>() < 0)
                    return error = where + ": \"at\" must be a number of seconds", false;
                ScenarioStep step;
                step.at = at->get<double>();
                // "at" and "expect_error" are the two keys with a meaning of their own. Another
                // key is taken as the name of an action, so a misspelt option is reported as an
                // unknown action.
                for (auto a = s.begin(); a != s.end(); ++a) {
                    if (a.key() == "at") continue;
                    if (a.key() == "expect_error") {
                        if (!a.value().is_boolean()) return error = where + ": \"expect_error\" must be true or false", false;
                        step.expect_error = a.value().get<bool>();
                        continue;
                    }
                    const ScenarioPlayer::Action* action = ScenarioPlayer::action(a.key());
                    if (!action) return error = where + ": unknown action \"" + a.key() + "\"", false;
                    // A filled action means another key of this step already named one. Two things
                    // at the same moment are written as two steps with the same "at".
                    if (!step.action.empty()) return error = where + ": one action a step", false;
                    step.action = a.key();
                    step.arg = a.value();
                    // "expect_error" does not cover this: an argument of the wrong form refuses
                    // the whole script, while the flag is about failures when the step runs.
                    if (std::string why = argument_fault(*action, step.arg); !why.empty())
                        return error = where + ": " + why, false;
                }
                if (step.action.empty()) return error = where + ": no action", false;
                out.steps.push_back(std::move(step));
            }
        } else {
            return error = "unknown scenario field \"" + k + "\"", false;
        }
    }
    // before_frame walks the steps with a single index and stops at the first one not yet due, so
    // times must ascend. A stable sort keeps the written order among equal times: steps at 2, 1
    // and 1 run as the second, the third, then the first.
    std::stable_sort(out.steps.begin(), out.steps.end(),
                     [](const ScenarioStep& a, const ScenarioStep& b) { return a.at < b.at; });
    return true;
}

}  // namespace

bool Scenario::parse(const std::string& text, Scenario& out, std::string& error) {
    if (read_script(text, out, error)) return true;
    // One line, whatever names from the script it quotes.
    for (char& c : error)
        if (c == '\n' || c == '\r') c = ' ';
    return false;
}

ScenarioPlayer::ScenarioPlayer(World& world, const Scenario& scenario)
    : world_(world), scenario_(scenario) {}

// Follow-ups go before new steps, so a tap or key begun in this call is released in the next one
// and the world step in between sees it held down.
void ScenarioPlayer::before_frame(double real_time, float frame_time) {
    Input& input = world_.service<Input>();
    // Follow-ups of taps and drags begun in earlier frames.
    std::vector<Pending> still;
    // Collects the drags still under way; releases are done once and not carried over.
    for (Pending& p : pending_) {
        if (p.kind == Pending::Kind::key_release) {
            input.key_up(p.key);
            continue;
        }
        if (p.kind == Pending::Kind::tap_release) {
            // Uses touch id 0, as the tap action did for its began touch, and ends the touch and
            // the primary press together because they were begun together.
            input.set_touches({{0, p.to, {}, TouchPhase::ended}});
            input.release(PointerButton::primary, p.to);
            continue;
        }
        // Share of the drag done, from the step's own time rather than the frame it ran in; no
        // division when the drag takes no time. A drag at 2.0 s lasting 0.5 s from [100, 100] to
        // [200, 100] has t = 0.5 at 2.25 s, so the pointer is at [150, 100]. The cap at 1 makes a
        // late frame end exactly on the target.
        double t = p.seconds <= 0 ? 1.0 : std::min(1.0, (real_time - p.start) / p.seconds);
        Vec2 at = p.from + (p.to - p.from) * static_cast<float>(t);
        if (t >= 1.0) {
            input.release(PointerButton::primary, at);
            continue;
        }
        input.move_pointer(at);
        still.push_back(p);
    }
    // Has to happen before the steps below run, since they add their own follow-ups to pending_
    // and this assignment would throw those away.
    pending_ = std::move(still);

    // Slack of a thousandth of a frame, at least a microsecond, against rounding in the summed
    // time. With frames of 1/60 s it is about 0.000017 s, so a step at 0.5 still runs in a frame
    // whose time came out as 0.49999.
    const double eps = std::max(1e-6, frame_time * 1e-3);
    // One call can run several steps, so a long frame catches up on those it passed.
    while (next_ < scenario_.steps.size() && scenario_.steps[next_].at <= real_time + eps) {
        run(scenario_.steps[next_]);
        ++next_;
        // Steps due in the same frame after a quit or a failure are not run.
        if (quit_ || failed_) return;
    }
}

SceneObject* ScenarioPlayer::object_named(const std::string& name, std::string& why) {
    // Where several objects share the name, the world's own lookup decides; failing that, the loop
    // takes the first in the world's object order.
    if (ObjectRef r = world_.find(name)) return r.get();
    // Hidden objects too: a scenario may act on a panel that is not shown.
    for (SceneObject* o : world_.objects())
        if (o->name() == name || o->path() == name) return o;
    why = "no object \"" + name + "\"";
    return nullptr;
}

Component* ScenarioPlayer::component_of(SceneObject& o, const std::string& type, std::string& why) {
    // Matches the exact type name and takes the first such component; one without type information
    // is passed over.
    for (const auto& c : o.components())
        if (c->type() && c->type()->name == type) return c.get();
    why = "object \"" + o.name() + "\" has no \"" + type + "\"";
    return nullptr;
}

ObjectRef ScenarioPlayer::template_named(const std::string& name) {
    SceneSource* source = world_.scene_source();
    // Asks the source first, so an unknown name, or a world with no scene source, gives an empty
    // reference that callers test for.
    return source && source->has_template(world_, name) ? world_.find_template(name) : ObjectRef();
}

std::string ScenarioPlayer::set_field(const json& a) {
    std::string why;
    LoadContext ctx;
    ctx.world = &world_;
    // Lets the value name objects and templates of the running world. The reason for a failed
    // lookup is dropped here; the resolver just returns null.
    ctx.resolve_object = [this](const std::string& path) -> SceneObject* {
        std::string unused;
        return object_named(path, unused);
    };
    ctx.resolve_template = [this](const std::string& name) { return template_named(name); };
    // Looked at first, so a step that has "static" ignores any "object" beside it.
    if (a.contains("static")) {
        std::string name = str(a, "static");
        for (const auto& s : TypeRegistry::global().statics())
            if (s.name == name) {
                try {
                    s.write(to_data(a["value"]), ctx);
                } catch (const FieldError& e) {
                    return "set " + name + ": " + e.what();
                }
                return "";
            }
        return "no class-level member \"" + name + "\"";
    }
    SceneObject* o = object_named(str(a, "object"), why);
    if (!o) return "set: " + why;
    Component* c = component_of(*o, str(a, "behaviour"), why);
    if (!c) return "set: " + why;
    const FieldInfo* f = c->type()->field(str(a, "field"));
    if (!f) return "\"" + c->type()->name + "\" has no field \"" + str(a, "field") + "\"";
    // Read into a spare component of the same type, so that a value failing part-way (a list
    // entry, a record field, a reference) leaves the live one untouched.
    std::unique_ptr<Component> spare = c->type()->make();
    // Starts the spare from the live value, so the read below works over what is there now and not
    // over the type's default.
    f->copy(*spare, *c);
    try {
        f->read(*spare, to_data(a["value"]), ctx);
        // Done inside the try and while the live component is still untouched, so a fixup that
        // throws FieldError ends like a failed read.
        for (auto& fix : ctx.fixups) fix.run();
    } catch (const FieldError& e) {
        return "set " + c->type()->name + "." + f->name + ": " + e.what();
    }
    // The same checks as loading: a value the behaviour cannot work with is put back.
    std::unique_ptr<Component> old = c->type()->make();
    f->copy(*old, *c);
    f->copy(*c, *spare);
    // Checks the live component, not the spare: a rule may relate this field to others, and the
    // spare holds just this one field from the live object.
    if (std::string refused = c->validate(); !refused.empty()) {
        f->copy(*c, *old);
        return "set " + c->type()->name + "." + f->name + ": " + refused + "; not set";
    }
    return "";
}

const std::vector<ScenarioPlayer::Action>& ScenarioPlayer::actions() {
    using P = ScenarioPlayer;
    using S = ScenarioStep;
    // Each entry holds the name used in scripts, the form quoted in messages, the argument check
    // and the code to run. The code converts its argument without checking, so it relies on the
    // check beside it having passed. The table is built on first use and stays in place, which
    // keeps the pointers given out by action() valid.
    static const std::vector<Action> table = {
        {"pointer_down", "[x, y]", a_point,
         [](P& p, const S& s) { return p.world_.service<Input>().press(PointerButton::primary, point_of(s.arg)), std::string(); }},
        {"pointer_up", "[x, y]", a_point,
         [](P& p, const S& s) { return p.world_.service<Input>().release(PointerButton::primary, point_of(s.arg)), std::string(); }},
        {"pointer_move", "[x, y]", a_point,
         [](P& p, const S& s) { return p.world_.service<Input>().move_pointer(point_of(s.arg)), std::string(); }},
        {"secondary_down", "[x, y]", a_point,
         [](P& p, const S& s) { return p.world_.service<Input>().press(PointerButton::secondary, point_of(s.arg)), std::string(); }},
        {"secondary_up", "[x, y]", a_point,
         [](P& p, const S& s) { return p.world_.service<Input>().release(PointerButton::secondary, point_of(s.arg)), std::string(); }},
        {"tap", "[x, y]", a_point,
         [](P& p, const S& s) {
             Input& input = p.world_.service<Input>();
             Vec2 at = point_of(s.arg);
             input.set_touches({{0, at, {}, TouchPhase::began}});
             input.press(PointerButton::primary, at);
             // No release here: it is queued for the next before_frame, as a press and release in
             // the same call would leave no world step with the button down.
             p.pending_.push_back({Pending::Kind::tap_release, at, at, s.at, 0, {}});
             return std::string();
         }},
        {"drag", "{\"from\": [x, y], \"to\": [x, y], \"seconds\": s}", a_drag,
         [](P& p, const S& s) {
             Vec2 from = point_of(s.arg["from"]), to = point_of(s.arg["to"]);
             p.world_.service<Input>().press(PointerButton::primary, from);
             // The pointer stays at `from` for this frame; later calls of before_frame move it and
             // finally release it.
             p.pending_.push_back({Pending::Kind::drag, from, to, s.at, s.arg["seconds"].get<double>(), {}});
             return std::string();
         }},
        {"touches", "[[x, y, dx, dy], ...]", a_touches,
         [](P& p, const S& s) {
             std::vector<Touch> ts;
             for (size_t i = 0; i < s.arg.size(); ++i) {
                 const auto& t = s.arg[i];
                 Touch touch;
                 // The id is the place in the list, so a finger followed over several steps must
                 // keep its place in each of them.
                 touch.id = static_cast<int>(i);
                 touch.position = {t[0].get<float>(), t[1].get<float>()};
                 touch.delta = {t[2].get<float>(), t[3].get<float>()};
                 // [300, 200, 0, 0] is a resting finger and [300, 200, 5, 0] a moving one. This
                 // action sends no began or ended phase.
                 touch.phase = touch.delta == Vec2{} ? TouchPhase::stationary : TouchPhase::moved;
                 ts.push_back(touch);
             }
             Input& input = p.world_.service<Input>();
             // The pointer follows the first touch. It must be read before the list is moved away
             // on the next line.
             if (!ts.empty()) input.move_pointer(ts.front().position);
             input.set_touches(std::move(ts));
             return std::string();
         }},
        {"key_down", "a key name", a_string,
         [](P& p, const S& s) { return p.world_.service<Input>().key_down(s.arg.get<std::string>()), std::string(); }},
        {"key_up", "a key name", a_string,
         [](P& p, const S& s) { return p.world_.service<Input>().key_up(s.arg.get<std::string>()), std::string(); }},
        {"key", "a key name", a_string,
         [](P& p, const S& s) {
             p.world_.service<Input>().key_down(s.arg.get<std::string>());
             // A press lasting one frame; "key_down" and "key_up" serve to hold a key longer.
             p.pending_.push_back({Pending::Kind::key_release, {}, {}, s.at, 0, s.arg.get<std::string>()});
             return std::string();
         }},
        {"type", "the text to type", a_string,
         [](P& p, const S& s) { return p.world_.service<Input>().type_text(s.arg.get<std::string>()), std::string(); }},
        {"wheel", "a number", a_number,
         [](P& p, const S& s) { return p.world_.service<Input>().scroll(s.arg.get<float>()), std::string(); }},
        {"click", "an object name", a_string,
         [](P& p, const S& s) {
             const std::string name = s.arg.get<std::string>();
             if (!p.click_) return "cannot click \"" + name + "\": no user interface in this run";
             // The handler writes its own line when there is no such button.
             return p.click_(p.world_, name) ? std::string() : std::string(kWrittenAlready);
         }},
        {"call", "{\"object\", \"behaviour\", \"operation\", \"arg\"}", a_call,
         [](P& p, const S& s) {
             std::string why;
             SceneObject* o = p.object_named(str(s.arg, "object"), why);
             if (!o) return "call: " + why;
             Component* c = p.component_of(*o, str(s.arg, "behaviour"), why);
             if (!c) return "call: " + why;
             const OperationInfo* op = c->type()->operation(str(s.arg, "operation"));
             if (!op) return "\"" + c->type()->name + "\" has no operation \"" + str(s.arg, "operation") + "\"";
             // A missing "arg" arrives as null, and value_to_arg decides whether the operation's
             // kind of argument accepts that. The operation is not called when it does not.
             Value v, arg = data_to_value(to_data(member(s.arg, "arg")));
             if (!value_to_arg(arg, op->arg, v)) return "operation \"" + op->name + "\" takes " + arg_kind_name(op->arg);
             op->call(*c, v);
             return std::string();
         }},
        {"set", "{\"object\", \"behaviour\", \"field\", \"value\"}", a_set,
         [](P& p, const S& s) { return p.set_field(s.arg); }},
        {"spawn", "{\"template\", \"name\", \"position\": [x, y, z]}", a_placed,
         [](P& p, const S& s) {
             ObjectRef t = p.template_named(str(s.arg, "template"));
             if (!t) return "spawn: no template \"" + str(s.arg, "template") + "\"";
             SceneObject* o = p.world_.spawn(t, vec3_of(s.arg["position"]), Quat::identity());
             if (!o) return "cannot spawn \"" + str(s.arg, "template") + "\"";
             // Without a "name" the object keeps the one it was spawned with.
             if (!str(s.arg, "name").empty()) o->set_name(str(s.arg, "name"));
             return std::string();
         }},
        {"move", "{\"object\", \"position\": [x, y, z]}", a_placed,
         [](P& p, const S& s) {
             std::string why;
             SceneObject* o = p.object_named(str(s.arg, "object"), why);
             if (!o) return "move: " + why;
             o->set_position(vec3_of(s.arg["position"]));
             return std::string();
         }},
        {"time_scale", "a number from 0 to 1000", a_time_scale,
         [](P& p, const S& s) { return p.world_.set_time_scale(s.arg.get<float>()), std::string(); }},
        {"load_scene", "a scene name", a_string,
         [](P& p, const S& s) {
             const std::string name = s.arg.get<std::string>();
             const SceneSource* source = p.world_.scene_source();
             // Checked before the load is asked for, so a wrong name fails this step with a line
             // of its own.
             if (!source || source->scene_index(name) < 0) return "no scene \"" + name + "\" in the build list";
             p.world_.load_scene(name);
             return std::string();
         }},
        {"dump", "anything", a_any,
         [](P& p, const S&) {
             // Runs before this frame's world step, so the snapshot shows the state the last frame
             // left plus what earlier steps of this frame changed. With no handler set the step
             // still succeeds.
             if (p.dump_) p.dump_();
             return std::string();
         }},
        {"quit", "anything", a_any,
         [](P& p, const S&) {
             // Just sets the flag: run_game leaves its loop before stepping the world again, then
             // still writes the last snapshot and the summary.
             p.quit_ = true;
             return std::string();
         }},
    };
    return table;
}

const ScenarioPlayer::Action* ScenarioPlayer::action(const std::string& name) {
    for (const Action& a : actions())
        if (name == a.name) return &a;
    return nullptr;
}

void ScenarioPlayer::run(const ScenarioStep& step) {
    const Action* action = ScenarioPlayer::action(step.action);
    // The argument is checked here too, so the table's code can count on its form even for a
    // Scenario that was not filled by parse.
    std::string why = !action ? "unknown action \"" + step.action + "\"" : argument_fault(*action, step.arg);
    if (why.empty()) why = action->run(*this, step);
    if (why.empty()) {
        // Success is the fault here: a step marked "expect_error" that goes through fails the run.
        if (step.expect_error) {
            Log::errorf("scenario: step at {}: \"{}\" was to fail and did not", step.at, step.action);
            failed_ = true;
        }
        return;
    }
    if (step.expect_error) {
        // Not a fault of the run: the step says it fails.
        if (why != kWrittenAlready) Log::infof("scenario step failed as expected: {}", why);
        return;
    }
    // The marker means the click handler has logged the reason already, so a second line is not
    // added, but the step still counts as failed.
    if (why != kWrittenAlready) Log::errorf("scenario: step at {}: {}", step.at, why);
    // run_game sees this right after before_frame and returns 2 at once, without the final
    // snapshot or the summary.
    failed_ = true;
}

}  // namespace cs
