/*
 * Feeds JSON scenes and templates, mostly as inline text, through ContentLibrary into a World and
 * checks the objects that come out or the error that stops the load. The fixture registers the
 * behaviour types first, since the JSON names them, then adds a template called Unit that later
 * scenes instantiate, override and refer to. The log is shared by the whole process, so tests
 * clear it before counting lines. Cases that expect a failure use a World and library of their
 * own, which lets them check that nothing was left in that world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/scene/content_library.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

// GoogleTest builds a new fixture for each test, so world and library start fresh, while the type
// registry and the log are global and carry over. The library is declared after the world and is
// therefore destroyed before it.
class ContentTest : public ::testing::Test {
protected:
    // Order matters here: the types must be registered before the template text names TestHolder
    // and TestRecorder, and the log is cleared before the template is added, so an error from it
    // would still be counted. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override {
        register_engine_types();
        test::register_test_types();
        Log::clear();
        // "Health/Bar" is a path from the template's own root, so the name Unit is not part of it.
        // The same text serves two fields: target takes the object, recorder the component on that
        // object.
        ASSERT_TRUE(library.add_template_text(world, "Unit", R"({
            "name": "Unit", "tag": "Knight",
            "components": [{"type": "TestHolder", "speed": 2, "target": "Health/Bar", "recorder": "Health/Bar"}],
            "children": [{"name": "Health", "children": [
                {"name": "Bar", "components": [{"type": "TestRecorder", "label": "bar"}]}]}]
        })"));
    }
    // Counts the error lines since the last Log::clear(); each comparison adds 0 or 1, and lines
    // of other levels add nothing.
    int error_lines() {
        int n = 0;
        for (auto& l : Log::lines()) n += l.level == LogLevel::error;
        return n;
    }
    World world;
    ContentLibrary library{"/nonexistent"};
};

TEST_F(ContentTest, LoadsObjectsReferencesTemplateInstancesAndOverrides) {
    // Boss is a copy of Unit whose "set" block changes only speed, from 2 to 9. Watcher refers to
    // things in three ways: by path ("Panel/Label"), by template name ("Unit") and by plain object
    // name ("Label").
    ASSERT_TRUE(library.load_scene_text(world, R"({
        "main_camera": "Cam",
        "objects": [
          {"name": "Cam", "position": [0, 10, -10], "rotation": [30, 0, 0]},
          {"name": "Panel", "active": false, "children": [{"name": "Label", "components": [{"type": "TestRecorder", "label": "label"}]}]},
          {"name": "Boss", "template": "Unit", "position": [5, 0, 0], "set": {"TestHolder": {"speed": 9}}},
          {"name": "Watcher", "components": [{"type": "TestHolder", "speed": 1, "target": "Panel/Label",
                                              "prefab": "Unit", "list": ["Cam", "Boss", "Label"]}]}
        ]})", "scenes/T.json"));
    EXPECT_EQ(error_lines(), 0);
    EXPECT_EQ(world.main_camera()->name(), "Cam");
    SceneObject* boss = world.find("Boss").get();
    ASSERT_NE(boss, nullptr);
    auto* h = boss->get_component<test::Holder>();
    EXPECT_FLOAT_EQ(h->speed, 9);
    // The scene gives Boss no tag, so this one can only come from the template.
    EXPECT_EQ(boss->tag(), "Knight");
    EXPECT_EQ(h->target.get(), boss->child("Health/Bar")) << "a copy's inner reference points into it";
    // The scene has no "recorder" entry for Boss. The value is the template's reference, moved
    // over to the copy's own Bar.
    EXPECT_EQ(h->recorder.get(), boss->child("Health/Bar")->get_component<test::Recorder>());

    auto* watcher = world.find("Watcher")->get_component<test::Holder>();
    ASSERT_TRUE(watcher->target.exists());
    EXPECT_EQ(watcher->target->name(), "Label") << "references reach hidden objects";
    // A prefab field holds the template itself, not an instance made from it.
    EXPECT_TRUE(watcher->prefab.get()->is_template());
    // Checked with ASSERT because the lines below index into the list.
    ASSERT_EQ(watcher->list.size(), 3u);
    EXPECT_EQ(watcher->list[1].get(), boss);
    EXPECT_EQ(watcher->list[2].get(), watcher->target.get()) << "a plain name finds the object";
}

// Squad holds an instance of Unit, so Recorders may sit in Unit itself, in the Squad template and
// in the scene's copy. Searches of the world must return only the last.
TEST_F(ContentTest, ATemplateInstanceInsideATemplateStaysOutOfTheScene) {
    ASSERT_TRUE(library.add_template_text(world, "Squad", R"({
        "name": "Squad", "children": [{"name": "Leader", "template": "Unit"}]})"));
    ASSERT_TRUE(library.load_scene_text(world, R"({"objects": [{"name": "Squad 1", "template": "Squad"}]})",
                                        "scenes/T.json"));
    std::vector<test::Recorder*> bars = world.find_all<test::Recorder>();
    ASSERT_EQ(bars.size(), 1u) << "only the scene's copy is in the scene, not the one inside the template";
    // The root takes the name the scene gives it, Leader comes from Squad, and Health/Bar from
    // Unit: each level of nesting adds its part of the path.
    EXPECT_EQ(bars[0]->object().path(), "Squad 1/Leader/Health/Bar");
    EXPECT_FALSE(world.find_with_tag("Knight").get()->is_template());
    EXPECT_EQ(world.find_all_with_tag("Knight").size(), 1u);
}

TEST_F(ContentTest, BadDataStopsTheLoadWithOneLineNamingFileObjectAndField) {
    // One bad scene and the pieces of text its error must contain. The pointers are not owned, so
    // the strings behind them have to outlive the table; `deep` is therefore declared before it.
    struct Case {
        const char* what;
        const char* scene;
        std::vector<const char*> expected;  // parts of the one error line
    };
    // Children nested past the bound any real scene stays far below.
    std::string deep = R"({"objects": [)";
    // Each pass opens one object and one list, and the next loop closes both, so the text is
    // well-formed JSON 200 objects deep. Only the depth can make it fail.
    for (int i = 0; i < 200; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 200; ++i) deep += "]}";
    deep += "]}";
    // The two number cases fail at different stages: 1e400 is beyond what a double holds (about
    // 1.8e308) and is refused as malformed JSON, while 1e39 parses as a double but exceeds the
    // largest float (about 3.4e38), so the error can name the object and field. For a nested
    // object the expected name is its path, as in "A/B".
    const Case cases[] = {
        {"malformed JSON", R"({"objects": [ {"name": "A" ]})", {"scenes/Bad.json", "malformed JSON"}},
        {"number beyond the double range", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
         {"scenes/Bad.json", "malformed JSON", "1e400"}},
        {"number beyond the float range", R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "speed": 1e39}]}]})",
         {"object \"A\"", "field \"speed\"", "beyond the float range"}},
        {"a key given twice", R"({"objects": [{"name": "A", "name": "B"}]})", {"scenes/Bad.json", "\"name\" is given twice"}},
        {"nesting too deep", deep.c_str(), {"scenes/Bad.json", "nested deeper than"}},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         {"scenes/Bad.json", "object \"A\"", "field \"type\"", "unknown behaviour type \"Nope\""}},
        {"missing setting", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestHolder"}]}]}]})",
         {"object \"A/B\"", "field \"speed\"", "missing field"}},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "speed": 1, "sped": 2}]}]})",
         {"object \"A\"", "field \"sped\"", "unknown field"}},
        {"run-time field in data", R"({"objects": [{"name": "A", "components": [{"type": "TestRecorder", "label": "x", "hits": 2}]}]})",
         {"field \"hits\"", "unknown field"}},
        {"wrong type", R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "speed": "fast"}]}]})",
         {"object \"A\"", "field \"speed\"", "expected a number, got a string"}},
        {"wrong vector", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         {"object \"A\"", "field \"position\"", "expected a list of 3 numbers"}},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "speed": 1, "target": "Ghost"}]}]})",
         {"object \"A\"", "field \"target\"", "dangling reference", "Ghost"}},
        {"missing template", R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "speed": 1, "prefab": "Nope"}]}]})",
         {"field \"prefab\"", "no template \"Nope\""}},
        {"component of the wrong type", R"({"objects": [{"name": "B"}, {"name": "A", "components": [{"type": "TestHolder", "speed": 1, "recorder": "B"}]}]})",
         {"field \"recorder\"", "has no component of the needed type"}},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 3}]})", {"field \"colour\"", "unknown field"}},
        {"object without a name", R"({"objects": [{"tag": "x"}]})", {"field \"name\"", "missing field"}},
        {"navigation cell size of 0", R"({"settings": {"navigation": {"cell_size": 0}}, "objects": []})",
         {"field \"settings.navigation\"", "\"cell_size\": 0 is not from"}},
        {"navigation cell size of 1e30", R"({"settings": {"navigation": {"cell_size": 1e30}}, "objects": []})",
         {"field \"settings.navigation\"", "cell_size"}},
        // The crowd's neighbour grid is as wide as the agents: none at all stops the game.
        {"navigation agent radius of 0", R"({"settings": {"navigation": {"agent_radius": 0, "large_crowd": {"from_agents": 1}}}, "objects": []})",
         {"field \"settings.navigation\"", "\"agent_radius\": 0 is not from"}},
        {"navigation setting of the wrong type", R"({"settings": {"navigation": {"agent_radius": "wide"}}, "objects": []})",
         {"field \"settings.navigation\"", "agent_radius", "expected a number"}},
        {"unknown navigation setting", R"({"settings": {"navigation": {"cellsize": 0.3}}, "objects": []})",
         {"field \"settings.navigation\"", "unknown field \"cellsize\""}},
        {"large-crowd setting of the wrong type", R"({"settings": {"navigation": {"large_crowd": {"rings": "two"}}}, "objects": []})",
         {"field \"settings.navigation\"", "field \"large_crowd\"", "field \"rings\"", "expected"}},
        {"unknown large-crowd setting", R"({"settings": {"navigation": {"large_crowd": {"ring": 2}}}, "objects": []})",
         {"field \"settings.navigation\"", "field \"large_crowd\"", "unknown field \"ring\""}},
        {"large-crowd block that is not an object", R"({"settings": {"navigation": {"large_crowd": 48}}, "objects": []})",
         {"field \"settings.navigation\"", "field \"large_crowd\"", "expected an object"}},
        {"large-crowd setting out of range", R"({"settings": {"navigation": {"large_crowd": {"rings": 9}}}, "objects": []})",
         {"field \"settings.navigation\"", "field \"large_crowd\": field \"rings\": 9 is not from"}},
        // An even count leaves one sample a ring unset in the velocity search: runs would differ.
        {"even large-crowd divisions", R"({"settings": {"navigation": {"large_crowd": {"divisions": 4}}}, "objects": []})",
         {"field \"settings.navigation\"", "field \"large_crowd\": field \"divisions\": 4 is even"}},
        {"ad network revenue beyond the float range", R"({"settings": {"localAdNetwork": {"revenue": 3.5e38}}, "objects": []})",
         {"field \"settings.localAdNetwork\"", "revenue"}},
        {"ad network display time of null", R"({"settings": {"localAdNetwork": {"displayTime": null}}, "objects": []})",
         {"field \"settings.localAdNetwork\"", "displayTime", "expected a number"}},
        {"ad network load delay below 0", R"({"settings": {"localAdNetwork": {"loadDelay": -1}}, "objects": []})",
         {"field \"settings.localAdNetwork\"", "\"loadDelay\": -1 is below 0"}},
        {"button bound to no such operation",
         R"({"objects": [{"name": "A", "components": [{"type": "UiButton", "click": [{"object": "A", "behaviour": "TestRecorder", "operation": "Jump"}]}]}]})",
         {"object \"A\"", "\"TestRecorder\" has no operation \"Jump\""}},
        {"button binding with the wrong argument",
         R"({"objects": [{"name": "A", "components": [{"type": "UiButton", "press": [{"object": "A", "behaviour": "TestRecorder", "operation": "Add", "arg": "three"}]}]}]})",
         {"object \"A\"", "TestRecorder.Add takes"}},
    };
    // Every case gets a cleared log, a new world and a new library, so neither lines nor objects
    // from one case can count in the next. The fixture's Unit is not known here.
    for (const Case& c : cases) {
        Log::clear();
        World w;
        ContentLibrary lib{"/nonexistent"};
        EXPECT_FALSE(lib.load_scene_text(w, c.scene, "scenes/Bad.json")) << c.what;
        // Counts lines of every level, so an extra warning fails the case too. It is an ASSERT
        // because the first line is read next; a failure ends the whole test, leaving the later
        // cases unrun.
        ASSERT_EQ(Log::lines().size(), 1u) << c.what;
        const std::string& line = Log::lines()[0].text;
        EXPECT_EQ(Log::lines()[0].level, LogLevel::error);
        // The parts may stand anywhere in the line and in any order; the exact wording between
        // them is left free.
        for (const char* part : c.expected) EXPECT_NE(line.find(part), std::string::npos) << c.what << ": " << line;
        // Some cases have good objects ahead of the bad one, such as "B" in the wrong-component
        // case. Those must be gone as well.
        EXPECT_EQ(w.object_count(), 0u) << c.what << ": a failed load leaves nothing behind";
    }
}

TEST_F(ContentTest, ValidateMessageStopsTheLoad) {
    struct Picky : Behaviour {
        float radius = 0;
        // An empty string accepts the settings, and other text is the reason for refusing them. A
        // radius of 0 passes, -1 does not.
        std::string validate() const override { return radius < 0 ? "radius must not be negative" : ""; }
    };
    // This goes into the global registry, not the fixture, so it has to come before the scene text
    // that names "TestPicky".
    TypeRegistry::global().add<Picky>("TestPicky").setting("radius", &Picky::radius);
    EXPECT_FALSE(library.load_scene_text(world, R"({"objects": [{"name": "P", "components": [{"type": "TestPicky", "radius": -1}]}]})",
                                         "scenes/P.json"));
    ASSERT_EQ(error_lines(), 1);
    // The message is expected behind the registered name "TestPicky", not the C++ name Picky.
    EXPECT_NE(Log::lines().back().text.find("TestPicky: radius must not be negative"), std::string::npos);
}

// Templates made of templates load to a depth far beyond real content, and past it the load
// stops with one line instead of running out of stack.
TEST_F(ContentTest, TemplatesNestedPastTheBoundStopTheLoad) {
    testing::TempDir dir;
    std::filesystem::create_directories(std::filesystem::path(dir.path()) / "templates");
    // Writes a chain of files, T0 to T39, each with the next as its only child: T0 is {"name":
    // "T0", "children": [{"template": "T1"}]}. T39 has no child and ends the chain.
    for (int i = 0; i < 40; ++i) {
        std::string child = i + 1 < 40 ? R"(, "children": [{"template": "T)" + std::to_string(i + 1) + R"("}])" : "";
        testing::write_file(dir.file("templates/T" + std::to_string(i) + ".json"),
                            R"({"name": "T)" + std::to_string(i) + "\"" + child + "}");
    }
    // Starting at T30 leaves 10 templates to go through, well within the bound of 32; starting at
    // T0 needs all 40 and goes past it.
    for (auto [first, loads] : {std::pair{30, true}, std::pair{0, false}}) {
        SCOPED_TRACE(first);
        Log::clear();
        World w;
        // A new library for each start, so templates read in the first pass cannot shorten the
        // nesting in the second. They are never added as text, which means the library has to find
        // them under the folder's templates directory.
        ContentLibrary lib{dir.path()};
        bool loaded = lib.load_scene_text(w, R"({"objects": [{"template": "T)" + std::to_string(first) + R"("}]})",
                                          "scenes/Deep.json");
        EXPECT_EQ(loaded, loads);
        // One line in all, not one for each level the failure passes back through.
        EXPECT_EQ(error_lines(), loads ? 0 : 1);
        EXPECT_EQ(Log::contains("templates nested more than 32 deep"), !loads);
    }
}

TEST_F(ContentTest, AWorldMadeWhereAnotherWasFreedStartsWithNoTemplates) {
    // An optional keeps its value inside itself, so reset() followed by emplace() builds the
    // second World at the address of the first. A library that told worlds apart by address alone
    // would mistake one for the other.
    std::optional<World> first;
    first.emplace();
    ASSERT_TRUE(library.add_template_text(*first, "Soldier", R"({"name": "Soldier"})"));
    // This lookup must succeed, or the one on the second world would prove nothing about what the
    // library remembers.
    ASSERT_TRUE(library.find_template(*first, "Soldier").exists());
    // Kept only to compare addresses; it is not dereferenced once the first world is gone.
    const World* at = &*first;
    first.reset();
    std::optional<World>& second = first;
    second.emplace();
    ASSERT_EQ(&*second, at) << "the new world is made in the freed one's storage";
    // Fills the new world with a few objects, so that a reference left over from the old world
    // could land on a living one and show up as a wrong result.
    for (int i = 0; i < 4; ++i) second->create("Stranger");
    Log::clear();
    ObjectRef found = library.find_template(*second, "Soldier");
    EXPECT_EQ(found.get(), nullptr) << "the old world's template, not an object of the new world";
    EXPECT_EQ(error_lines(), 1) << "no such template in this world";
}

TEST_F(ContentTest, ReadsTheBuildListFromDisk) {
    // Uses the content folder given by the build, unlike the other tests, so the checks hold for
    // whatever scenes are listed there.
    ContentLibrary real(CS_CONTENT_DIR);
    ASSERT_TRUE(real.open());
    EXPECT_GE(real.scene_count(), 1);
    // Name and index must lead back to each other; an unknown name gives -1.
    EXPECT_EQ(real.scene_index(real.scene_name(0)), 0);
    EXPECT_EQ(real.scene_index("NoSuchScene"), -1);
    World w;
    EXPECT_FALSE(real.load_scene(w, "../../etc/passwd")) << "scene names are not paths";
}

}  // namespace
}  // namespace cs
