/*
 * Turns JSON text into world objects: scenes that go live once whole, and templates that are kept
 * for copying. The text is parsed, a Builder makes inert objects from it and leaves references as
 * fixups, and its finish() resolves them and validates the components. A scene's roots are
 * activated after that, while a template's handle goes into a cache; a template named on the way
 * is loaded by the same path, recursively. A problem in the data travels as a thrown ContentError
 * up to the public call, which logs it as one line and reports failure.
 */
#include "engine/scene/content_library.h"

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/data_json.h"

namespace cs {

namespace {

using Json = nlohmann::json;

// A problem in the data: where it is and what is wrong.
struct ContentError {
    // The object is a slash-joined path from its root; line() leaves out an empty object or field.
    // File "scenes/a.json", object "gate/door" and field "tag" give: content error: scenes/a.json:
    // object "gate/door": field "tag": and then the message.
    std::string file, object, field, message;
    std::string line() const {
        std::string s = "content error: " + file;
        if (!object.empty()) s += ": object \"" + object + "\"";
        if (!field.empty()) s += ": field \"" + field + "\"";
        return s + ": " + message;
    }
};

Json parse(const std::string& text, const std::string& file) {
    Json j;
    std::string error;
    if (!read_json(text, j, error)) throw ContentError{file, "", "", error};
    return j;
}

// Builds objects of one file.
class Builder {
public:
    // A template lookup may load another file and throw a ContentError of its own. field() catches
    // FieldError alone, so that error reaches the top still naming the template's file, not this
    // one.
    Builder(World& world, std::string file, std::function<ObjectRef(const std::string&)> templates)
        : world_(world), file_(std::move(file)) {
        ctx_.world = &world;
        ctx_.resolve_template = [templates](const std::string& name) {
            return templates(name);
        };
    }

    // The resolver: relative to `root` for a template, from `roots` for a scene.
    void for_template(SceneObject* root) {
        template_root_ = root;
        // Tried in order: the root itself, a path below it, then an object by bare name. The
        // lambda holds this, so a Builder must stay where it was made.
        ctx_.resolve_object = [this](const std::string& path) -> SceneObject* {
            if (path.empty() || path == ".") return template_root_;
            if (SceneObject* c = template_root_->child(path)) return c;
            return by_name(path);
        };
    }
    void for_scene() {
        ctx_.resolve_object = [this](const std::string& path) -> SceneObject* {
            // "gate/hinge" splits into the root "gate" and "hinge" below it; without a slash,
            // substr takes the whole path. A root of the right name that lacks the child doesn't
            // end the search, so a later root of the same name can still match.
            auto slash = path.find('/');
            std::string first = path.substr(0, slash);
            for (SceneObject* r : roots_) {
                if (r->name() != first) continue;
                if (slash == std::string::npos) return r;
                if (SceneObject* c = r->child(path.substr(slash + 1))) return c;
            }
            return by_name(path);
        };
    }

    SceneObject* build(const Json& j, SceneObject* parent, const std::string& parent_path,
                       bool as_template_root = false) {
        if (!j.is_object()) throw ContentError{file_, parent_path, "", "an object must be a JSON object, got " + json_kind(j)};
        static const std::set<std::string> known = {"name", "tag", "active", "position", "rotation",
                                                    "scale", "components", "children", "template", "set"};
        // Read leniently here so that errors raised before the name is checked can still give a
        // path; a missing or non-string name counts as empty until then.
        std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
        std::string path = parent_path.empty() ? name : parent_path + "/" + name;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) throw ContentError{file_, path, it.key(), "unknown field"};

        SceneObject* o = nullptr;
        if (j.contains("template")) {
            if (!j["template"].is_string()) throw ContentError{file_, path, "template", "expected a template name"};
            std::string tname = j["template"].get<std::string>();
            ObjectRef proto = ctx_.resolve_template(tname);
            if (!proto.exists()) throw ContentError{file_, path, "template", "no template \"" + tname + "\""};
            o = world_.copy_inert(*proto, parent);
            if (as_template_root) {
                // A template made from another template stays a template.
                mark_template(*o);
            }
            // Without a name of its own the copy takes its template's, and the path is built again
            // so that later errors show it.
            if (name.empty()) {
                name = o->name();
                path = parent_path.empty() ? name : parent_path + "/" + name;
            }
        } else {
            if (!j.contains("name")) throw ContentError{file_, path, "name", "missing field"};
            if (!j["name"].is_string()) throw ContentError{file_, path, "name", "expected a string"};
            o = as_template_root ? world_.create_template(name) : world_.create_inert(name, parent);
        }
        // Listed before its fields are read, so that discard() finds a root whose data turns out
        // bad.
        created_.push_back(o);
        if (!parent) roots_.push_back(o);
        o->set_name(name);

        object_field<std::string>(j, path, "tag", [o](const std::string& t) { o->set_tag(t); });
        object_field<bool>(j, path, "active", [o](bool a) { o->set_active(a); });
        object_field<Vec3>(j, path, "position", [o](Vec3 p) { o->set_local_position(p); });
        object_field<Quat>(j, path, "rotation", [o](Quat q) { o->set_local_rotation(q); });
        object_field<Vec3>(j, path, "scale", [o](Vec3 v) { o->set_local_scale(v); });

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) throw ContentError{file_, path, "components", "expected a list"};
            for (const Json& cj : *it) build_component(cj, *o, path);
        }
        // Runs after the components, so that it can reach those the template brought as well as
        // those just added.
        if (auto it = j.find("set"); it != j.end()) {
            if (!it->is_object()) throw ContentError{file_, path, "set", "expected an object of component types"};
            for (auto c = it->begin(); c != it->end(); ++c) apply_overrides(c.key(), c.value(), *o, path);
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) throw ContentError{file_, path, "children", "expected a list"};
            for (const Json& ch : *it) build(ch, o, path);
        }
        return o;
    }

    // Resolves references and checks every component; throws on the first problem.
    void finish() {
        // References wait until here because they may point at objects that come later in the
        // file.
        for (auto& f : ctx_.fixups) {
            try {
                f.run();
            } catch (const FieldError& e) {
                auto [obj, fld] = split_where(f.where);
                throw ContentError{file_, obj, fld, std::string("dangling reference: ") + e.what()};
            }
        }
        ctx_.fixups.clear();
        // Validation follows the fixups so that a component is checked with its references in
        // place. Objects that came along below a copied template's root are not in created_: the
        // finish() of their own template has checked them.
        for (SceneObject* o : created_)
            for (const auto& c : o->components()) {
                std::string msg = c->validate();
                if (!msg.empty())
                    throw ContentError{file_, o->path(), "", (c->type() ? c->type()->name + ": " : "") + msg};
            }
    }

    // Undoes a failed build. Only roots are handed to the world, since the other objects hang
    // below them.
    void discard() {
        for (SceneObject* r : roots_)
            if (world_.resolve(r->ref().index(), r->ref().generation())) world_.discard_inert(*r);
        roots_.clear();
        created_.clear();
    }

    const std::vector<SceneObject*>& roots() const { return roots_; }

private:
    // "castle/gate|target" gives "castle/gate" and "target"; without a bar the whole text is the
    // object and the field is empty.
    static std::pair<std::string, std::string> split_where(const std::string& where) {
        auto bar = where.find('|');
        if (bar == std::string::npos) return {where, ""};
        return {where.substr(0, bar), where.substr(bar + 1)};
    }

    // Runs one read with ctx_.where set in the form split_where() takes apart, and adds the file,
    // object and field to the message of a FieldError.
    template <class F>
    void field(const std::string& path, const std::string& name, F&& fn) {
        ctx_.where = path + "|" + name;
        try {
            fn();
        } catch (const FieldError& e) {
            throw ContentError{file_, path, name, e.what()};
        }
    }

    // One of the object's own fields (tag, active, position, ...), applied when the data has it.
    template <class T, class Apply>
    void object_field(const Json& j, const std::string& path, const char* key, Apply apply) {
        field(path, key, [&] {
            // A missing key leaves the object's value alone, so a copy keeps its template's tag or
            // position.
            if (auto it = j.find(key); it != j.end()) {
                T v{};
                FieldTraits<T>::read(to_data(*it), v, ctx_);
                apply(v);
            }
        });
    }

    void read_fields(const TypeInfo& type, const Json& cj, Component& c, const std::string& path,
                     bool overriding) {
        // Two passes: this one goes through the JSON to turn down keys the type lacks or marks as
        // state, the next through the type's fields to find missing ones.
        for (auto it = cj.begin(); it != cj.end(); ++it) {
            if (it.key() == "type" || it.key() == "enabled") continue;
            const FieldInfo* f = type.field(it.key());
            if (!f || f->role == FieldRole::state)
                throw ContentError{file_, path, it.key(), "unknown field of " + type.name};
        }
        for (const FieldInfo& f : type.fields) {
            if (f.role == FieldRole::state) continue;
            auto it = cj.find(f.name);
            if (it == cj.end()) {
                // Only a setting must be present, and only on a new component: an override such as
                // {"range": 5} leaves the other fields as they were.
                if (f.role == FieldRole::setting && !overriding)
                    throw ContentError{file_, path, f.name, "missing field of " + type.name};
                continue;
            }
            field(path, f.name, [&] { f.read(c, to_data(*it), ctx_); });
        }
        if (auto it = cj.find("enabled"); it != cj.end()) {
            field(path, "enabled", [&] {
                bool e = true;
                FieldTraits<bool>::read(to_data(*it), e, ctx_);
                c.set_enabled(e);
            });
        }
    }

    void build_component(const Json& cj, SceneObject& o, const std::string& path) {
        if (!cj.is_object()) throw ContentError{file_, path, "components", "a component must be a JSON object"};
        auto t = cj.find("type");
        if (t == cj.end() || !t->is_string()) throw ContentError{file_, path, "type", "missing component type"};
        const TypeInfo* type = TypeRegistry::global().find(t->get<std::string>());
        if (!type || !type->make)
            throw ContentError{file_, path, "type", "unknown behaviour type \"" + t->get<std::string>() + "\""};
        std::unique_ptr<Component> c = type->make();
        // Taken before the move, which leaves c empty. The object owns the component by the time
        // its fields are read, so a throw there leaves nothing to free here.
        Component& ref = *c;
        o.add_component(std::move(c), type);
        read_fields(*type, cj, ref, path, false);
    }

    void apply_overrides(const std::string& type_name, const Json& cj, SceneObject& o,
                         const std::string& path) {
        if (!cj.is_object()) throw ContentError{file_, path, type_name, "expected an object of fields"};
        // The first component of the type is changed and the search ends; a second one of the same
        // type keeps its values.
        for (const auto& c : o.components())
            if (c->type() && c->type()->name == type_name) {
                read_fields(*c->type(), cj, *c, path, true);
                return;
            }
        throw ContentError{file_, path, type_name, "no component of that type to set"};
    }

    void mark_template(SceneObject& o) { world_.mark_template(o); }

    // Names need not be unique: the object built earliest wins, a parent before its children.
    SceneObject* by_name(const std::string& name) {
        for (SceneObject* o : created_)
            if (o->name() == name && world_.resolve(o->ref().index(), o->ref().generation())) return o;
        // Objects of copied templates are not in created_; search below the roots too.
        for (SceneObject* r : roots_)
            if (SceneObject* f = find_below(*r, name)) return f;
        return nullptr;
    }
    // Depth first in child order, without recursion.
    static SceneObject* find_below(SceneObject& top, const std::string& name) {
        std::vector<SceneObject*> stack{&top};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (o->name() == name) return o;
            // Pushed in reverse so that the first child is popped first: for children a and b the
            // stack ends in b, a, and everything below a is searched before b.
            stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
        }
        return nullptr;
    }

    World& world_;
    std::string file_;
    LoadContext ctx_;
    SceneObject* template_root_ = nullptr;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> created_;
};

}  // namespace

ContentLibrary::ContentLibrary(std::filesystem::path root) : root_(std::move(root)) {}

// Must run before load_template(), which looks in templates_ without checking whose world the
// handles belong to.
void ContentLibrary::use_world(const World& world) {
    // Templates are objects of one world; another world starts with none loaded (one made in the
    // storage of a freed one too: the old handles would resolve to its objects).
    if (templates_world_ == world.identity()) return;
    templates_.clear();
    templates_world_ = world.identity();
}

void ContentLibrary::fail(std::string line) {
    last_error_ = std::move(line);
    Log::error(last_error_);
}

bool ContentLibrary::open() {
    std::string text;
    auto file = root_ / "build.json";
    std::string error;
    if (!read_file(file, text, &error)) {
        fail("content error: " + file.string() + ": cannot read the build list (" + error + ")");
        return false;
    }
    try {
        Json j = parse(text, "build.json");
        if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
            throw ContentError{"build.json", "", "scenes", "expected a list of scene names"};
        build_.clear();
        for (const Json& s : j["scenes"]) {
            if (!s.is_string()) throw ContentError{"build.json", "", "scenes", "expected scene names"};
            build_.push_back(s.get<std::string>());
        }
        // An empty list is an error too, so after a true result index 0 names a scene.
        if (build_.empty()) throw ContentError{"build.json", "", "scenes", "the build list is empty"};
    } catch (const ContentError& e) {
        fail(e.line());
        return false;
    }
    return true;
}

std::string ContentLibrary::scene_name(int build_index) const {
    if (build_index < 0 || build_index >= static_cast<int>(build_.size())) return {};
    return build_[static_cast<size_t>(build_index)];
}

// The inverse of scene_name(): in the list "menu", "level" the name "level" gives 1. A name listed
// twice gives its first index, an unknown one -1.
int ContentLibrary::scene_index(const std::string& name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i] == name) return static_cast<int>(i);
    return -1;
}

bool ContentLibrary::load_scene(World& world, const std::string& name) {
    std::string text;
    std::string file = "scenes/" + name + ".json";
    // This text stands when the name is turned down, because || then stops before read_file() can
    // put its own reason there.
    std::string error = "not a plain scene name";
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        !read_file(root_ / file, text, &error)) {
        fail("content error: " + file + ": cannot read the scene (" + error + ")");
        return false;
    }
    return load_scene_json(world, text, file);
}

bool ContentLibrary::load_scene_text(World& world, const std::string& text, const std::string& file) {
    return load_scene_json(world, text, file);
}

bool ContentLibrary::load_scene_json(World& world, const std::string& text, const std::string& file) {
    use_world(world);
    // The lambda passes no text, so templates come from the cache or from their files.
    Builder b(world, file, [this, &world](const std::string& n) { return load_template(world, n, nullptr); });
    b.for_scene();
    try {
        Json j = parse(text, file);
        if (!j.is_object()) throw ContentError{file, "", "", "a scene must be a JSON object"};
        static const std::set<std::string> known = {"name", "main_camera", "settings", "objects"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!known.count(it.key())) throw ContentError{file, "", it.key(), "unknown scene field"};
        if (auto it = j.find("main_camera"); it != j.end()) {
            if (!it->is_string()) throw ContentError{file, "", "main_camera", "expected an object name"};
            world.set_main_camera_name(it->get<std::string>());
        }
        // Missing settings count as an empty object, so no section is checked and the scene still
        // loads.
        Data settings = to_data(j.value("settings", Json::object()));
        if (!settings.is_object()) throw ContentError{file, "", "settings", "expected an object"};
        for (const auto& [section, value] : settings.members()) {
            const auto* check = TypeRegistry::global().settings_section(section);
            if (!check) continue;  // read by a service of its own
            // A check gets the whole settings, not just its own section, and an empty answer means
            // it found nothing wrong.
            if (std::string why = (*check)(settings); !why.empty())
                throw ContentError{file, "", "settings." + section, why};
        }
        // Set before the objects are built, so that the settings are already in the world while
        // components are made and validated.
        world.set_scene_settings(std::move(settings));
        auto objs = j.find("objects");
        if (objs == j.end() || !objs->is_array()) throw ContentError{file, "", "objects", "expected a list of objects"};
        for (const Json& o : *objs) b.build(o, nullptr, "");
        b.finish();
    } catch (const ContentError& e) {
        b.discard();
        fail(e.line());
        return false;
    }
    // Objects stay inert until the whole scene is built, resolved and validated, so a scene that
    // fails on its last object has activated none of the earlier ones.
    for (SceneObject* r : b.roots()) world.activate_new(*r);
    return true;
}

ObjectRef ContentLibrary::find_template(World& world, const std::string& name) {
    use_world(world);
    try {
        ObjectRef t = load_template(world, name, nullptr);
        // load_template() returns an empty handle for a missing template without reporting it, so
        // the error line is written here; a bad file throws instead.
        if (!t.exists()) {
            fail("content error: no template \"" + name + "\"");
        }
        return t;
    } catch (const ContentError& e) {
        fail(e.line());
        return {};
    }
}

bool ContentLibrary::has_template(World& world, const std::string& name) {
    use_world(world);
    // Counts templates added as text, which may have no file. For the rest only the file's
    // presence is tested, not its content, so a true result does not promise that find_template()
    // succeeds.
    if (auto it = templates_.find(name); it != templates_.end() && it->second.exists()) return true;
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(root_ / "templates" / (name + ".json"), ec);
}

bool ContentLibrary::add_template_text(World& world, const std::string& name, const std::string& text) {
    use_world(world);
    try {
        // A name already loaded keeps its template: the text is then not read and the result is
        // true.
        return load_template(world, name, &text).exists();
    } catch (const ContentError& e) {
        fail(e.line());
        return false;
    }
}

// Empty when there is no such template; throws ContentError when its file is bad.
ObjectRef ContentLibrary::load_template(World& world, const std::string& name, const std::string* text) {
    // Testing exists() makes a template whose object is gone load again instead of giving out a
    // dead handle.
    if (auto it = templates_.find(name); it != templates_.end() && it->second.exists()) return it->second;
    std::string file = "templates/" + name + ".json";
    std::string body;
    if (text) {
        body = *text;
    } else if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        return {};  // the referring field reports it
    } else if (std::string error; !read_file(root_ / file, body, &error)) {
        // Compared with the exact wording of read_file(): if that changed, a missing template
        // would throw here instead of giving an empty handle.
        if (error == "cannot read it") return {};  // missing: the referring field reports it
        throw ContentError{file, "", "", error};
    }
    // loading_ holds the names whose load is still running. If a uses b and b uses a, the second
    // request for a is caught here. The nesting limit would not stop them, since it counts
    // different names and a set of two never grows.
    if (loading_.count(name)) throw ContentError{file, "", "", "template \"" + name + "\" contains itself"};
    // Templates made of templates made of templates: far deeper than any real content nests.
    constexpr size_t kMaxTemplateNesting = 32;
    if (loading_.size() >= kMaxTemplateNesting)
        throw ContentError{file, "", "", "templates nested more than " + std::to_string(kMaxTemplateNesting) + " deep"};
    loading_.insert(name);
    Builder b(world, file, [this, &world](const std::string& n) { return load_template(world, n, nullptr); });
    try {
        Json j = parse(body, file);
        SceneObject* root = b.build(j, nullptr, "", true);
        // The resolver needs the root, so it is set after build() and before finish() runs the
        // fixups.
        b.for_template(root);
        b.finish();
        // Stored only once finish() has passed, so a half-built template is never found in the
        // cache.
        templates_[name] = root->ref();
        loading_.erase(name);
        return root->ref();
    } catch (...) {
        // The name must leave loading_ whatever was thrown, or the next try would be reported as a
        // template that contains itself. Throwing on lets each outer template clean up in the same
        // way.
        loading_.erase(name);
        b.discard();
        throw;
    }
}

}  // namespace cs
