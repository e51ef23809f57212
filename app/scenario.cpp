/*
 * Turns a JSON script into time-ordered steps and plays them into a running world. Parsing refuses
 * the script at its first bad field or argument form, while names of objects, behaviours and
 * fields are looked up only when their step runs. The frame loop calls before_frame ahead of each
 * world step: it first carries on the taps, keys and drags begun earlier, then runs the steps now
 * due. A quit or a failed click only sets a flag, which the caller must read after the call.
 */
#include "app/scenario.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/data_json.h"

namespace cs {

namespace {

// A new action needs its name here and a branch in ScenarioPlayer::run, plus a check in
// argument_form_error if its argument has a form. A name listed without a branch would parse and
// then do nothing.
const std::set<std::string> kActions = {
    "pointer_down", "pointer_up", "pointer_move", "secondary_down", "secondary_up", "tap", "drag",
    "touches", "key_down", "key_up", "key", "type", "wheel", "click", "call", "set", "spawn", "move", "time_scale",
    "load_scene", "dump", "quit"};

// Writes `out` only on success. Callers pass a null value for a missing key, which fails the array
// test, so an absent point is reported like a malformed one.
bool point(const nlohmann::json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool vec3(const nlohmann::json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const auto& e : j)
        if (!e.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// A missing key, a value that is not a string and a `j` that is not an object all give an empty
// string, so callers cannot tell these cases apart.
std::string str(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool numbers(const nlohmann::json& j, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (const auto& e : j)
        if (!e.is_number()) return false;
    return true;
}

// The form an action's argument must have, or empty when `arg` has it.
std::string argument_form_error(const std::string& k, const nlohmann::json& a) {
    // Scratch targets: only success matters here, and run reads the values again.
    Vec2 p;
    Vec3 v;
    if (k == "pointer_down" || k == "pointer_up" || k == "pointer_move" || k == "secondary_down" ||
        k == "secondary_up" || k == "tap")
        return point(a, p) ? "" : "[x, y]";
    if (k == "drag")
        return a.is_object() && point(a.value("from", nlohmann::json()), p) && point(a.value("to", nlohmann::json()), p) &&
                       a.contains("seconds") && a["seconds"].is_number()
                   ? ""
                   : "{\"from\": [x, y], \"to\": [x, y], \"seconds\": s}";
    if (k == "touches") {
        if (!a.is_array()) return "[[x, y, dx, dy], ...]";
        for (const auto& t : a)
            if (!numbers(t, 4)) return "[[x, y, dx, dy], ...]";
        return "";
    }
    if (k == "key_down" || k == "key_up" || k == "key") return a.is_string() ? "" : "a key name";
    if (k == "type") return a.is_string() ? "" : "the text to type";
    if (k == "click") return a.is_string() ? "" : "an object name";
    // Only "object" is demanded here; a wrong behaviour or operation name is reported when the
    // step runs.
    if (k == "call") return a.is_object() && a.contains("object") ? "" : "{\"object\", \"behaviour\", \"operation\", \"arg\"}";
    // "object" is not required, because a step with "static" sets a class-level member and names
    // no object.
    if (k == "set") return a.is_object() && a.contains("value") ? "" : "{\"object\", \"behaviour\", \"field\", \"value\"}";
    if (k == "spawn")
        return a.is_object() && vec3(a.value("position", nlohmann::json()), v) ? "" : "{\"template\", \"name\", \"position\": [x, y, z]}";
    if (k == "move")
        return a.is_object() && vec3(a.value("position", nlohmann::json()), v) ? "" : "{\"object\", \"position\": [x, y, z]}";
    if (k == "time_scale" || k == "wheel") return a.is_number() ? "" : "a number";
    if (k == "load_scene") return a.is_string() ? "" : "a scene name";
    // "dump" and "quit" end up here: they take any argument and ignore it.
    return "";
}

// On failure `out` may be untouched (the text is not a JSON object) or partly filled (a later
// field is bad), so use it only after true. Each `return error = ..., false` stores the message
// and then returns false.
bool read_script(const std::string& text, Scenario& out, std::string& error) {
    nlohmann::json j;
    if (!read_json(text, j, error)) return false;
    if (!j.is_object()) {
        error = "a scenario must be a JSON object";
        return false;
    }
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
            // A value that is not a number becomes 0 and fails the same range test.
            float f = v.is_number() ? v.get<float>() : 0;
            if (!(f >= kShortestFrame && f <= 1))
                return error = "\"frame_time\" must be a number of seconds from 0.0001 to 1", false;
            out.frame_time = f;
        } else if (k == "screen") {
            Vec2 s;
            if (!point(v, s) || s.x < 1 || s.y < 1) return error = "\"screen\" must be [width, height]", false;
            out.screen = s;
        } else if (k == "steps") {
            if (!v.is_array()) return error = "\"steps\" must be a list", false;
            for (size_t i = 0; i < v.size(); ++i) {
                const auto& s = v[i];
                // Counted from 1 for the reader: the entry at index 0 is "step 1".
                std::string where = "step " + std::to_string(i + 1);
                if (!s.is_object()) return error = where + ": must be an object", false;
                auto at = s.find("at");
                if (at == s.end() || !at->is_number() || at->get<double>() < 0)
                    return error = where + ": \"at\" must be a number of seconds", false;
                ScenarioStep step;
                step.at = at->get<double>();
                for (auto a = s.begin(); a != s.end(); ++a) {
                    if (a.key() == "at") continue;
                    if (!kActions.count(a.key())) return error = where + ": unknown action \"" + a.key() + "\"", false;
                    // A filled step.action doubles as the mark that an action was seen. With "at",
                    // "click" and "key" in one step, "click" is taken and "key" is refused.
                    if (!step.action.empty()) return error = where + ": one action a step", false;
                    step.action = a.key();
                    step.arg = a.value();
                    // Checked while parsing, so a malformed step late in the script stops the run
                    // before it starts rather than halfway through.
                    if (std::string form = argument_form_error(step.action, step.arg); !form.empty())
                        return error = where + ": \"" + step.action + "\" expects " + form, false;
                }
                if (step.action.empty()) return error = where + ": no action", false;
                out.steps.push_back(std::move(step));
            }
        } else {
            return error = "unknown scenario field \"" + k + "\"", false;
        }
    }
    // before_frame stops at the first step not yet due, so it relies on this order. Stable, so
    // steps at the same time keep their script order: times 2, 1 (a), 1 (b) play as a, b, 2.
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

// Follow-ups come before new steps, so a press and its release fall in different calls: a tap
// begun in one frame is released at the start of the next, with a world step in between to notice
// it.
void ScenarioPlayer::before_frame(double real_time, float frame_time) {
    Input& input = world_.service<Input>();
    // Follow-ups of taps and drags begun in earlier frames.
    std::vector<Pending> still;
    for (Pending& p : pending_) {
        if (p.kind == Pending::Kind::key_release) {
            input.key_up(p.key);
            continue;
        }
        if (p.kind == Pending::Kind::tap_release) {
            input.set_touches({{0, p.to, {}, TouchPhase::ended}});
            input.release(PointerButton::primary, p.to);
            continue;
        }
        // Progress along the drag, from 0 to 1. Started at 1.0 with 2 seconds to go from (0, 0) to
        // (100, 0), it is at 0.25 when the time is 1.5, so the pointer is at (25, 0). A duration
        // of 0 or less counts as finished, which also avoids the division.
        double t = p.seconds <= 0 ? 1.0 : std::min(1.0, (real_time - p.start) / p.seconds);
        Vec2 at = p.from + (p.to - p.from) * static_cast<float>(t);
        // Progress is capped at 1, so a late frame still releases at the end point and not beyond
        // it.
        if (t >= 1.0) {
            input.release(PointerButton::primary, at);
            continue;
        }
        input.move_pointer(at);
        still.push_back(p);
    }
    // Must happen before any step runs: run appends new follow-ups to pending_, and assigning
    // afterwards would drop them.
    pending_ = std::move(still);

    // Frame times are products of a rounded float, so a step meant for this frame could seem a
    // hair too late and slip to the next. At 1/60 s the tolerance is about 0.000017 s; the
    // 0.000001 floor takes over for frames shorter than 0.001 s.
    const double eps = std::max(1e-6, frame_time * 1e-3);
    // A long frame can make several steps due; they run in order within this one call. A failed
    // click does not stop the loop, but a quit leaves the remaining steps unplayed.
    while (next_ < scenario_.steps.size() && scenario_.steps[next_].at <= real_time + eps) {
        run(scenario_.steps[next_]);
        ++next_;
        if (quit_) return;
    }
}

// Accepts a name or a full path. Where several objects match in the scan, the first in world order
// wins. A miss is logged here, so callers just return.
SceneObject* ScenarioPlayer::object_named(const std::string& name) {
    if (ObjectRef r = world_.find(name)) return r.get();
    // Hidden objects too: a scenario may act on a panel that is not shown.
    for (SceneObject* o : world_.objects())
        if (o->name() == name || o->path() == name) return o;
    Log::errorf("scenario: no object \"{}\"", name);
    return nullptr;
}

// Returns the first component of that type. Those without type information are passed over, so
// callers may use type() on the result unchecked.
Component* ScenarioPlayer::component_of(SceneObject& o, const std::string& type, const std::string& what) {
    for (const auto& c : o.components())
        if (c->type() && c->type()->name == type) return c.get();
    Log::errorf("scenario: {}: object \"{}\" has no \"{}\"", what, o.name(), type);
    return nullptr;
}

// Forms are tested again although parse did so, because a Scenario can also be filled in without
// it; a bad step is then logged and skipped instead of throwing from get.
void ScenarioPlayer::run(const ScenarioStep& step) {
    Input& input = world_.service<Input>();
    const auto& a = step.arg;
    const std::string& k = step.action;
    Vec2 p;
    auto bad = [&](const char* form) { Log::errorf("scenario: step at {}: \"{}\" expects {}", step.at, k, form); };

    if (k == "pointer_down" || k == "pointer_up" || k == "pointer_move" || k == "secondary_down" ||
        k == "secondary_up" || k == "tap") {
        if (!point(a, p)) return bad("[x, y]");
        if (k == "pointer_down") input.press(PointerButton::primary, p);
        if (k == "pointer_up") input.release(PointerButton::primary, p);
        if (k == "pointer_move") input.move_pointer(p);
        if (k == "secondary_down") input.press(PointerButton::secondary, p);
        if (k == "secondary_up") input.release(PointerButton::secondary, p);
        if (k == "tap") {
            // A tap is both a touch and a primary press, and its release in before_frame ends
            // both.
            input.set_touches({{0, p, {}, TouchPhase::began}});
            input.press(PointerButton::primary, p);
            pending_.push_back({Pending::Kind::tap_release, p, p, step.at, 0});
        }
    } else if (k == "drag") {
        Vec2 from, to;
        if (!a.is_object() || !point(a.value("from", nlohmann::json()), from) ||
            !point(a.value("to", nlohmann::json()), to) || !a.contains("seconds") || !a["seconds"].is_number())
            return bad("{\"from\": [x, y], \"to\": [x, y], \"seconds\": s}");
        input.press(PointerButton::primary, from);
        // Timed from the step's own time, not from the frame that picked it up, so a late frame
        // does not stretch the drag. The first movement comes with the next call.
        pending_.push_back({Pending::Kind::drag, from, to, step.at, a["seconds"].get<double>()});
    } else if (k == "touches") {
        if (!a.is_array()) return bad("[[x, y, dx, dy], ...]");
        std::vector<Touch> ts;
        for (size_t i = 0; i < a.size(); ++i) {
            const auto& t = a[i];
            if (!t.is_array() || t.size() != 4) return bad("[[x, y, dx, dy], ...]");
            for (const auto& n : t)
                if (!n.is_number()) return bad("[[x, y, dx, dy], ...]");
            Touch touch;
            // The id is the place in the list, so a finger keeps its identity across steps only if
            // it keeps its place.
            touch.id = static_cast<int>(i);
            touch.position = {t[0].get<float>(), t[1].get<float>()};
            touch.delta = {t[2].get<float>(), t[3].get<float>()};
            touch.phase = touch.delta == Vec2{} ? TouchPhase::stationary : TouchPhase::moved;
            ts.push_back(touch);
        }
        if (!ts.empty()) input.move_pointer(ts.front().position);
        // Reached only when every entry was well formed, so a bad one leaves the input unchanged.
        // An empty list clears the touches without moving the pointer.
        input.set_touches(std::move(ts));
    } else if (k == "key_down" || k == "key_up" || k == "key") {
        if (!a.is_string()) return bad("a key name");
        if (k == "key_up") input.key_up(a.get<std::string>());
        else input.key_down(a.get<std::string>());
        // "key" is a key_down whose key_up follows at the next call; a plain "key_down" holds
        // until the script sends "key_up".
        if (k == "key") {
            Pending release{Pending::Kind::key_release, {}, {}, step.at, 0};
            release.key = a.get<std::string>();
            pending_.push_back(std::move(release));
        }
    } else if (k == "type") {
        if (!a.is_string()) return bad("the text to type");
        input.type_text(a.get<std::string>());
    } else if (k == "wheel") {
        if (!a.is_number()) return bad("a number");
        input.scroll(a.get<float>());
    } else if (k == "click") {
        if (!a.is_string()) return bad("an object name");
        // Having no handler only logs and the script goes on, whereas a click that the handler
        // refuses marks the run as failed.
        if (!click_) {
            Log::errorf("scenario: cannot click \"{}\": no user interface in this run", a.get<std::string>());
            return;
        }
        if (!click_(world_, a.get<std::string>())) failed_ = true;  // the line is written
    } else if (k == "call") {
        if (!a.is_object()) return bad("{\"object\", \"behaviour\", \"operation\", \"arg\"}");
        SceneObject* o = object_named(str(a, "object"));
        if (!o) return;
        Component* c = component_of(*o, str(a, "behaviour"), "call");
        if (!c) return;
        const OperationInfo* op = c->type()->operation(str(a, "operation"));
        if (!op) {
            Log::errorf("scenario: \"{}\" has no operation \"{}\"", c->type()->name, str(a, "operation"));
            return;
        }
        // A missing "arg" becomes null, and value_to_arg then decides whether the operation's
        // argument kind accepts it.
        Value v, arg = data_to_value(to_data(a.value("arg", nlohmann::json())));
        if (!value_to_arg(arg, op->arg, v)) {
            Log::errorf("scenario: operation \"{}\" takes {}", op->name, arg_kind_name(op->arg));
            return;
        }
        op->call(*c, v);
    } else if (k == "set") {
        if (!a.is_object() || !a.contains("value")) return bad("{\"object\", \"behaviour\", \"field\", \"value\"}");
        // Lets a value refer to objects and templates by name, resolved against the world as it is
        // now.
        LoadContext ctx;
        ctx.world = &world_;
        ctx.resolve_object = [this](const std::string& path) -> SceneObject* { return object_named(path); };
        ctx.resolve_template = [this](const std::string& name) { return world_.find_template(name); };
        // Class-level members are written directly, without the spare copy and the validate call
        // that component fields go through below.
        if (a.contains("static")) {
            std::string name = str(a, "static");
            for (const auto& s : TypeRegistry::global().statics())
                if (s.name == name) {
                    try {
                        s.write(to_data(a["value"]), ctx);
                    } catch (const FieldError& e) {
                        Log::errorf("scenario: set {}: {}", name, e.what());
                    }
                    return;
                }
            Log::errorf("scenario: no class-level member \"{}\"", name);
            return;
        }
        SceneObject* o = object_named(str(a, "object"));
        if (!o) return;
        Component* c = component_of(*o, str(a, "behaviour"), "set");
        if (!c) return;
        const FieldInfo* f = c->type()->field(str(a, "field"));
        if (!f) {
            Log::errorf("scenario: \"{}\" has no field \"{}\"", c->type()->name, str(a, "field"));
            return;
        }
        // Read into a spare component of the same type, so that a value failing part-way (a list
        // entry, a record field, a reference) leaves the live one untouched.
        std::unique_ptr<Component> spare = c->type()->make();
        // Starts the spare from the live value, so whatever the read leaves alone keeps its
        // present content.
        f->copy(*spare, *c);
        try {
            f->read(*spare, to_data(a["value"]), ctx);
            // References may be left for later while reading; they are completed here, before the
            // value is copied to the live component, so their errors are caught too.
            for (auto& fix : ctx.fixups) fix.run();
        } catch (const FieldError& e) {
            Log::errorf("scenario: set {}.{}: {}", c->type()->name, f->name, e.what());
            return;
        }
        // The same checks as loading: a value the behaviour cannot work with is put back.
        std::unique_ptr<Component> old = c->type()->make();
        // validate judges the whole live component, so the new value has to be in place first,
        // with the old one kept for putting back.
        f->copy(*old, *c);
        f->copy(*c, *spare);
        if (std::string why = c->validate(); !why.empty()) {
            f->copy(*c, *old);
            Log::errorf("scenario: set {}.{}: {}; not set", c->type()->name, f->name, why);
        }
    } else if (k == "spawn") {
        Vec3 pos;
        if (!a.is_object() || !vec3(a.value("position", nlohmann::json()), pos))
            return bad("{\"template\", \"name\", \"position\": [x, y, z]}");
        ObjectRef t = world_.find_template(str(a, "template"));
        if (!t) return;
        SceneObject* o = world_.spawn(t, pos, Quat::identity());
        // Without a "name" the object keeps the one it was spawned with.
        if (o && !str(a, "name").empty()) o->set_name(str(a, "name"));
    } else if (k == "move") {
        Vec3 pos;
        if (!a.is_object() || !vec3(a.value("position", nlohmann::json()), pos))
            return bad("{\"object\", \"position\": [x, y, z]}");
        if (SceneObject* o = object_named(str(a, "object"))) o->set_position(pos);
    } else if (k == "time_scale") {
        if (!a.is_number()) return bad("a number");
        world_.set_time_scale(a.get<float>());
    } else if (k == "load_scene") {
        if (!a.is_string()) return bad("a scene name");
        world_.load_scene(a.get<std::string>());
    } else if (k == "dump") {
        if (dump_) dump_();
    } else if (k == "quit") {
        // before_frame returns right after this, and run_game then leaves its loop without
        // stepping the world again.
        quit_ = true;
    }
}

}  // namespace cs
