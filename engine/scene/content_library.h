#pragma once
// Scenes and templates as JSON files under a content folder:
//
//   build.json              {"scenes": ["Splash", "MainMenu", ...]}  (the first one starts a run)
//   scenes/NAME.json        {"main_camera": "Main Camera", "settings": {...}, "objects": [...]}
//   templates/NAME.json     one object
//
// An object:
//   {"name": "Knight", "tag": "Knight", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "Castle", "enabled": true, "lives": 100, ...}],
//    "children": [ ... ]}
// or an instance of a template, with its own name, tag, shown flag, transform and overrides:
//   {"template": "Knight", "name": "Knight 1", "position": [...],
//    "set": {"Castle": {"lives": 50}}}
//
// References to objects are paths: from the template's root inside a template ("Health/Healthbar",
// "." for the root), from the scene's roots in a scene ("Canvas/gold text"), or a plain name of
// an object of the same file. Bad data stops the load with one line naming the file, the object
// path and the field.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace cs {

class ContentLibrary : public SceneSource {
public:
    explicit ContentLibrary(std::filesystem::path root);

    // Reads build.json; false with one error line when it is missing or bad.
    bool open();
    const std::filesystem::path& root() const { return root_; }

    bool load_scene(World& world, const std::string& name) override;
    int scene_count() const override { return static_cast<int>(build_.size()); }
    std::string scene_name(int build_index) const override;
    int scene_index(const std::string& name) const override;
    ObjectRef find_template(World& world, const std::string& name) override;
    bool has_template(World& world, const std::string& name) override;

    // Loads a scene from a JSON text (tests); `file` names it in messages.
    bool load_scene_text(World& world, const std::string& text, const std::string& file);
    // Registers a template from a JSON text under `name` (tests).
    bool add_template_text(World& world, const std::string& name, const std::string& text);

    // The first error of the last failed load, as logged.
    const std::string& last_error() const { return last_error_; }

private:
    struct Pending;
    bool load_scene_json(World& world, const std::string& text, const std::string& file);
    ObjectRef load_template(World& world, const std::string& name, const std::string* text);
    void use_world(const World& world);
    void fail(std::string line);  // records and logs the one error line

    std::filesystem::path root_;
    std::vector<std::string> build_;
    std::map<std::string, ObjectRef> templates_;
    std::set<std::string> loading_;
    std::string last_error_;
    uint64_t templates_world_ = 0;  // the identity of the world the templates belong to
};

}  // namespace cs
