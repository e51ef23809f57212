#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/game_app.h"
#include "app/scenario.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "game/battle/character_manager.h"
#include "game/battle/enemy_spawner.h"
#include "game/levels/level_manager.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/game_manager_multiplayer.h"
#include "support/recorder.h"
#include "support/scenario_run.h"

namespace cs {
namespace {

class ScenarioRunTest : public ::testing::Test {
protected:
    test::ScenarioRun scenario;
};

TEST_F(ScenarioRunTest, SameSeedGivesTheSameDumpTwice) {
    auto script = scenario.write("s.json", R"({"scene": "Demo", "frame_time": 0.02, "screen": [800, 600], "steps": [
        {"at": 0.0, "spawn": {"template": "DemoCrate", "name": "c1", "position": [1, 0, 2]}},
        {"at": 0.5, "move": {"object": "c1", "position": [3, 0, 0]}},
        {"at": 0.5, "dump": true},
        {"at": 1.0, "call": {"object": "Spawner", "behaviour": "DemoSpawner", "operation": "Spawn"}},
        {"at": 1.2, "set": {"object": "Spawner", "behaviour": "DemoSpawner", "field": "interval", "value": 0.25}},
        {"at": 1.5, "move": {"object": "nobody", "position": [0, 0, 0]}, "expect_error": true},
        {"at": 2.0, "dump": true},
        {"at": 3.0, "quit": true}]})");
    ASSERT_EQ(scenario.run(script), 0);
    std::string a = scenario.dump_text();
    ASSERT_EQ(scenario.run(script), 0);
    EXPECT_EQ(a, scenario.dump_text());

    std::vector<nlohmann::json> snaps = scenario.snapshots();
    ASSERT_EQ(snaps.size(), 3u) << "two dump steps and the closing snapshot";
    // The dump at 0.5 s shows c1 where the move put it (before that frame's work).
    bool found = false;
    for (auto& o : snaps[0]["objects"])
        if (o["name"] == "c1") {  // the spawned copy under its new name
            found = true;
            EXPECT_FLOAT_EQ(o["position"][0].get<float>(), 3.0f);
            EXPECT_EQ(o["behaviours"][0]["type"], "DemoDrifter");
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(snaps[0]["scene"], "Demo");
    EXPECT_NEAR(snaps[0]["real"].get<double>(), 0.5, 1e-6);
    // The missing object, a step meant to fail, gave its line, and the run went on to the end.
    std::string log = snaps[1]["log"].dump();
    EXPECT_NE(log.find("no object \\\"nobody\\\""), std::string::npos) << log;
    EXPECT_NEAR(snaps[2]["real"].get<double>(), 3.0, 1e-6);
    for (auto& o : snaps[2]["objects"]) {
        if (o["name"] != "Spawner") continue;
        EXPECT_FLOAT_EQ(o["behaviours"][0]["interval"].get<float>(), 0.25f);
    }
}

// A "set" whose value fails part-way (a bad list entry, a record missing a field), or that the
// behaviour's checks refuse, changes nothing: a step meant to fail goes on to the next.
TEST_F(ScenarioRunTest, AFailedSetLeavesTheFieldAsItWas) {
    const struct {
        const char* object;
        const char* behaviour;
        const char* field;
        const char* value;
    } cases[] = {
        {"EnemyManager", "EnemySpawner", "enemies", R"(["Orc", "NoSuchTemplate"])"},
        {"Manager", "CharacterManager", "troops",
         R"([{"deployableTroops": "Knight", "troopCosts": 1, "buttonImage": "knight"}, {"troopCosts": 2}])"},
        // Values that read but that the behaviour's own checks refuse, as loading would.
        {"Manager", "CharacterManager", "troops", R"([{"deployableTroops": null, "troopCosts": 1, "buttonImage": "x"}])"},
        {"Manager", "CharacterManager", "button", "null"},
        {"EnemyManager", "EnemySpawner", "currentSpawnPosition", "99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string set = std::string(R"({"object": ")") + c.object + R"(", "behaviour": ")" + c.behaviour +
                                R"(", "field": ")" + c.field + R"(", "value": )" + c.value + "}";
        auto script = scenario.write("s.json", R"({"scene": "GamePlay", "frame_time": 0.05, "steps": [
            {"at": 0.1, "dump": true},
            {"at": 0.2, "set": )" + set + R"(, "expect_error": true},
            {"at": 0.3, "dump": true},
            {"at": 0.4, "quit": true}]})");
        std::vector<nlohmann::json> snaps = scenario.play_file(script);
        ASSERT_GE(snaps.size(), 2u);
        auto field = [&](const nlohmann::json& snap) {
            for (const auto& o : snap["objects"])
                if (o["name"] == c.object)
                    for (const auto& b : o["behaviours"])
                        if (b["type"] == c.behaviour) return b[c.field];
            return nlohmann::json();
        };
        EXPECT_FALSE(field(snaps[0]).is_null());
        EXPECT_EQ(field(snaps[1]), field(snaps[0]));
        EXPECT_NE(snaps[1]["log"].dump().find(std::string("set ") + c.behaviour + "." + c.field), std::string::npos);
        // Not meant to fail, the same step ends the run.
        auto strict = scenario.write("strict.json", R"({"scene": "GamePlay", "frame_time": 0.05, "steps": [
            {"at": 0.2, "set": )" + set + R"(}, {"at": 0.4, "quit": true}]})");
        EXPECT_EQ(scenario.run(strict), 2);
    }
}

// Every step that cannot be carried out ends the run with status 2 and one line naming the
// step and what is missing: a script with a mistyped name tests nothing.
TEST_F(ScenarioRunTest, AStepOnAMistypedNameEndsTheRunWithTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("move": {"object": "Manger", "position": [0, 0, 0]})", "no object \"Manger\""},
        {R"("call": {"object": "Manager", "behaviour": "CharacterManagr", "operation": "AddGold", "arg": 5})",
         "has no \"CharacterManagr\""},
        {R"("call": {"object": "Manager", "behaviour": "CharacterManager", "operation": "AddGod", "arg": 5})",
         "no operation \"AddGod\""},
        {R"("call": {"object": "Manager", "behaviour": "CharacterManager", "operation": "AddGold", "arg": "five"})",
         "takes"},
        {R"("set": {"object": "Manager", "behaviour": "CharacterManager", "field": "gld", "value": 5})",
         "no field \"gld\""},
        {R"("set": {"static": "Manager.gameOverr", "value": true})", "no class-level member \"Manager.gameOverr\""},
        {R"("set": {"static": "CharacterManager.Instance", "value": true})", "cannot be set"},
        {R"("spawn": {"template": "Orcc", "position": [0, 0, 0]})", "no template \"Orcc\""},
        {R"("load_scene": "GamePlai")", "no scene \"GamePlai\""},
        {R"("click": "Deploy units buton")", "cannot click \"Deploy units buton\""},
        // A step meant to fail that does not.
        {R"("move": {"object": "Manager", "position": [0, 0, 0]}, "expect_error": true)", "was to fail and did not"},
    };
    for (const auto& [step, line] : cases) {
        SCOPED_TRACE(step);
        auto script = scenario.write("s.json", std::string(R"({"scene": "GamePlay", "frame_time": 0.05, "steps": [
            {"at": 0.1, )") + step + R"(}, {"at": 0.2, "dump": true}, {"at": 0.5, "quit": true}]})");
        Log::clear();
        EXPECT_EQ(scenario.run(script), 2);
        EXPECT_EQ(Log::count(line), 1) << ::testing::PrintToString(Log::lines().empty() ? "" : Log::lines().back().text);
        EXPECT_TRUE(scenario.snapshots().empty()) << "the run ends at the step, before the dump";
    }
}

// Thousands of steps meant to fail, beyond what the in-memory log holds between two snapshots:
// the run goes on to its end, and the dump counts the lines it could not keep.
TEST_F(ScenarioRunTest, AFloodOfStepsMeantToFailIsCountedInTheDump) {
    constexpr int kSteps = 20500;  // just over the lines the log keeps
    std::string steps;
    for (int i = 0; i < kSteps; ++i)
        steps += R"({"at": 0.1, "move": {"object": "nobody", "position": [0, 0, 0]}, "expect_error": true}, )";
    std::vector<nlohmann::json> snaps = scenario.play(R"({"scene": "Demo", "frame_time": 0.05, "steps": [)" + steps +
                                                      R"({"at": 0.2, "dump": true}, {"at": 0.3, "quit": true}]})");
    ASSERT_EQ(snaps.size(), 2u);
    ASSERT_TRUE(snaps[0].contains("log_dropped"));
    int failed = 0;
    for (const auto& l : snaps[0]["log"]) failed += l.get<std::string>().find("no object \"nobody\"") != std::string::npos;
    // Every failed step is either kept or counted; the dropped lines also hold the few the
    // scene's load wrote before them.
    const int seen = failed + snaps[0]["log_dropped"].get<int>();
    EXPECT_GE(seen, kSteps);
    EXPECT_LE(seen, kSteps + 50);
    EXPECT_NEAR(snaps[1]["real"].get<double>(), 0.3, 1e-6);
}

// A log line that is not UTF-8 (here the path of a data folder named in another encoding) ends
// the run normally: with a dump it is written with replacement characters, without one no
// snapshot is made at all.
TEST_F(ScenarioRunTest, LogLinesThatAreNotUtf8EndTheRunNormally) {
    // A file where the folder should be, so that writing analytics fails with the path in the line.
    std::filesystem::path data = scenario.dir() / "data-\xff\xfe";
    scenario.write(data.filename().string(), "not a folder");
    auto script = scenario.write("s.json", R"({"scene": "AdServiceCheck", "steps": [
        {"at": 0.5, "call": {"object": "Ad service", "behaviour": "MaxMediation", "operation": "ShowAdIfReady"}},
        {"at": 1.0, "quit": true}]})");
    for (bool with_dump : {true, false}) {
        SCOPED_TRACE(with_dump);
        RunOptions o;
        o.headless = true;
        o.script = script.string();
        if (with_dump) o.dump = (scenario.dir() / "d.jsonl").string();
        o.content_dir = CS_CONTENT_DIR;
        o.data_dir = (data / "inner").string();
        EXPECT_EQ(run_game(o), 0);
        if (!with_dump) continue;
        std::string text;
        ASSERT_TRUE(read_file(scenario.dir() / "d.jsonl", text));
        EXPECT_NE(text.find("analytics: cannot write"), std::string::npos);
        EXPECT_NE(text.find("\xef\xbf\xbd"), std::string::npos) << "the bad bytes as U+FFFD";
    }
}

// A class-level reference is set by path like any other reference; a bad path changes nothing.
TEST_F(ScenarioRunTest, SettingAClassLevelReferenceSetsItOrSaysWhyNot) {
    auto script = scenario.write("s.json", R"({"scene": "GamePlay", "frame_time": 0.05, "steps": [
        {"at": 0.1, "set": {"static": "CharacterManager.target", "value": "Manager"}},
        {"at": 0.2, "dump": true},
        {"at": 0.3, "set": {"static": "CharacterManager.target", "value": "Nobody here"}, "expect_error": true},
        {"at": 0.4, "dump": true},
        {"at": 0.5, "quit": true}]})");
    std::vector<nlohmann::json> snaps = scenario.play_file(script);
    ASSERT_GE(snaps.size(), 2u);
    int manager = -1;
    for (const auto& o : snaps[0]["objects"])
        if (o["name"] == "Manager") manager = o["id"].get<int>();
    EXPECT_EQ(snaps[0]["statics"]["CharacterManager.target"], manager);
    EXPECT_EQ(snaps[1]["statics"]["CharacterManager.target"], manager) << "the bad path changed nothing";
    EXPECT_NE(snaps[1]["log"].dump().find("set CharacterManager.target"), std::string::npos);
}

// Battles and two-player battles one after another in one process (as a test program or a fuzz
// target runs them): the class-level handles a battle sets (the managers' instances, the chosen
// targets, the connection panel) are empty once its world has gone, so no later run reads a
// world that is gone.
TEST_F(ScenarioRunTest, BattlesInOneProcessLeaveNoHandleIntoAWorldThatHasGone) {
    auto battle = scenario.write("battle.json", R"({"scene": "GamePlay", "frame_time": 0.05, "steps": [
        {"at": 0.1, "set": {"static": "CharacterManager.target", "value": "Manager"}},
        {"at": 0.3, "quit": true}]})");
    auto versus = scenario.write("versus.json", R"({"scene": "Versus", "frame_time": 0.05, "steps": [
        {"at": 0.1, "set": {"static": "CharacterManagerMultiplayer.target", "value": "Connection"}},
        {"at": 0.3, "quit": true}]})");
    auto handles_left = [] {
        std::vector<std::string> left;
        if (!CharacterManager::Instance.object().empty()) left.push_back("CharacterManager.Instance");
        if (!CharacterManager::target.empty()) left.push_back("CharacterManager.target");
        if (!EnemySpawner::Instance.object().empty()) left.push_back("EnemySpawner.Instance");
        if (!LevelManager::Instance.object().empty()) left.push_back("LevelManager.Instance");
        if (!CharacterManagerMultiplayer::target.empty()) left.push_back("CharacterManagerMultiplayer.target");
        if (!GameManagerMultiplayer::connectionPanel.empty()) left.push_back("GameManagerMultiplayer.connectionPanel");
        return ::testing::PrintToString(left);
    };
    for (const auto& script : {battle, versus, battle, versus}) {
        SCOPED_TRACE(script.filename().string());
        ASSERT_EQ(scenario.run(script), 0);
        EXPECT_EQ(handles_left(), "{}");
        // The next run's snapshots read every class-level member, those handles included.
        std::vector<nlohmann::json> snaps = scenario.snapshots();
        ASSERT_FALSE(snaps.empty());
        EXPECT_TRUE(snaps.back()["statics"].contains("GameManagerMultiplayer.connectionPanel"));
    }
}

TEST_F(ScenarioRunTest, BadArgumentsAndContentExitWithTwo) {
    auto bad_script = scenario.write("bad.json", R"({"steps": [{"at": 1, "jump": true}]})");
    EXPECT_EQ(scenario.run(bad_script), 2);
    RunOptions o;
    o.content_dir = (scenario.dir() / "nowhere").string();
    EXPECT_EQ(run_game(o), 2);
    const char* argv[] = {"castle-siege", "--frames", "-3"};
    RunOptions p;
    EXPECT_EQ(parse_command_line(3, const_cast<char**>(argv), p), std::optional<int>(2));
    for (std::vector<const char*> bad : {std::vector<const char*>{"castle-siege", "--seed", "-1"},
                                          std::vector<const char*>{"castle-siege", "--data-dir", ""}}) {
        RunOptions q;
        EXPECT_EQ(parse_command_line(static_cast<int>(bad.size()), const_cast<char**>(bad.data()), q), std::optional<int>(2))
            << bad[1];
    }
    // An endless script is read only up to the size limit.
    if (std::filesystem::exists("/dev/zero")) {
        EXPECT_EQ(scenario.run("/dev/zero"), 2);
    }
    // A dump that cannot be written is a failed run, not a normal end.
    if (std::filesystem::exists("/dev/full")) {
        // Straight to the runner: the helper's run clears its dump file first, and this one is a device.
        RunOptions full = scenario.options;
        full.script = scenario.write("quick.json", R"({"scene": "Demo", "steps": [{"at": 0.1, "quit": true}]})").string();
        full.dump = "/dev/full";
        EXPECT_EQ(run_game(full), 2);
    }
    const char* ok[] = {"castle-siege", "--headless", "--frames", "3", "--seed", "9"};
    EXPECT_EQ(parse_command_line(6, const_cast<char**>(ok), p), std::nullopt);
    EXPECT_EQ(p.frames, std::optional<uint64_t>(3));
}

// The README's table of actions is the runner's: the same names, in the same order, with the same
// argument forms.
TEST(ScenarioParse, TheReadmeListsEveryActionOfTheTable) {
    std::string readme;
    ASSERT_TRUE(read_file(std::filesystem::path(CS_CONTENT_DIR) / ".." / "README.md", readme));
    std::vector<std::string> listed, table;
    const std::string head = "| action | argument | what it does |";
    size_t at = readme.find(head);
    ASSERT_NE(at, std::string::npos);
    for (size_t line = readme.find('\n', at) + 1; readme.compare(line, 3, "| `") == 0 || readme.compare(line, 4, "|---") == 0;
         line = readme.find('\n', line) + 1) {
        if (readme.compare(line, 4, "|---") == 0) continue;
        size_t name_end = readme.find('`', line + 3);
        size_t form = readme.find("| `", name_end) + 3;
        listed.push_back(readme.substr(line + 3, name_end - line - 3) + " " +
                         readme.substr(form, readme.find("` |", form) - form));
    }
    for (const auto& a : ScenarioPlayer::actions()) table.push_back(std::string(a.name) + " " + a.form);
    EXPECT_EQ(listed, table);
}

TEST(ScenarioParse, RejectsMalformedScripts) {
    const std::pair<const char*, const char*> cases[] = {
        {"[1, 2]", "must be a JSON object"},
        {R"({"steps": [{"tap": [1, 2]}]})", "\"at\""},
        {R"({"steps": [{"at": 1}]})", "no action"},
        {R"({"steps": [{"at": 1, "tap": [1, 2], "quit": true}]})", "one action"},
        {R"({"steps": [{"at": 1, "fly": true}]})", "unknown action \"fly\""},
        {R"({"frame_time": 0})", "frame_time"},
        {R"({"frame_time": 1e-46})", "frame_time"},  // 0 as a float: the run would never end
        {R"({"screen": [10]})", "screen"},
        {R"({"steps": [{"at": 1e400, "quit": true}]})", "malformed JSON"},
        {R"({"seed": 1, "seed": 2})", "given twice"},
        {R"({"colour": 1})", "unknown scenario field"},
        {R"({"steps": [{"at": 1, "tap": "foo"}]})", "step 1: \"tap\" expects [x, y]"},
        {R"({"steps": [{"at": 1, "drag": {"from": [1, 2]}}]})", "\"drag\" expects"},
        {R"({"steps": [{"at": 0, "quit": true}, {"at": 1, "touches": [[1, 2, 3]]}]})", "step 2: \"touches\""},
        {R"({"steps": [{"at": 1, "spawn": {"template": "Orc", "position": [0, 0]}}]})", "\"spawn\" expects"},
        {R"({"steps": [{"at": 1, "time_scale": "fast"}]})", "\"time_scale\" expects a number"},
        // Numbers as the content reader takes them: within the float range, and the time scale
        // from 0 (a negative one is not taken as 0) to 1000.
        {R"({"steps": [{"at": 1, "time_scale": 1e300}]})", "step 1: \"time_scale\": the number 1e+300 is beyond the float range"},
        {R"({"steps": [{"at": 1, "time_scale": -1}]})", "the time scale must be from 0 to 1000"},
        {R"({"steps": [{"at": 1, "time_scale": 5000}]})", "the time scale must be from 0 to 1000"},
        {R"({"steps": [{"at": 1, "move": {"object": "a", "position": [0, 1e300, 0]}}]})", "\"move\": the number 1e+300"},
        {R"({"steps": [{"at": 1, "spawn": {"template": "Orc", "position": [3.5e38, 0, 0]}}]})", "3.5e+38 is beyond"},
        {R"({"steps": [{"at": 1, "touches": [[10, 10, 0, 0], [20, 20, 1e300, -1e300]]}]})", "\"touches\": the number 1e+300"},
        {R"({"steps": [{"at": 1, "tap": [1e39, 0]}]})", "\"tap\": the number 1e+39"},
        {R"({"steps": [{"at": 1, "wheel": -1e300}]})", "\"wheel\": the number -1e+300"},
        {R"({"steps": [{"at": 1, "drag": {"from": [0, 0], "to": [1, 1], "seconds": 1e300}}]})", "the number 1e+300"},
        {R"({"steps": [{"at": 1, "drag": {"from": [0, 0], "to": [1, 1], "seconds": -1}}]})", "\"seconds\" must not be below 0"},
        {R"({"steps": [{"at": 1, "quit": true, "expect_error": 1}]})", "\"expect_error\" must be true or false"},
        // A name quoted from the script stays on the one line.
        {R"({"col\nour": 1})", "unknown scenario field \"col our\""},
        {R"({"steps": [{"at": 1, "fl\r\ny": true}]})", "unknown action \"fl  y\""},
    };
    for (auto& [text, expected] : cases) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(Scenario::parse(text, s, error)) << text;
        EXPECT_NE(error.find(expected), std::string::npos) << text << " -> " << error;
        EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << text << " -> " << error;
    }
    Scenario s;
    std::string error;
    ASSERT_TRUE(Scenario::parse(R"({"steps": [{"at": 2, "quit": true}, {"at": 1, "key_down": "x"}, {"at": 1, "key_up": "x"}]})", s, error));
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[0].action, "key_down") << "sorted by time, file order kept";
    EXPECT_EQ(s.steps[1].action, "key_up");
}

// What behaviours read from the input service under a scripted tap and drag.
TEST(ScenarioInput, TapAndDragGivePressHeldRelease) {
    World world;
    Input& input = world.service<Input>();
    Scenario s;
    std::string error;
    ASSERT_TRUE(Scenario::parse(R"({"steps": [{"at": 0, "tap": [100, 50]},
        {"at": 0.1, "drag": {"from": [0, 0], "to": [40, 0], "seconds": 0.2}}]})", s, error));
    ScenarioPlayer player(world, s);
    struct Frame {
        bool down, held, up;
        int touches;
        float x;
    };
    std::vector<Frame> seen;
    for (int i = 0; i < 7; ++i) {
        player.before_frame(i * 0.05, 0.05f);
        world.step(0.05f);
        seen.push_back({input.pointer_down(), input.pointer_held(), input.pointer_up(), input.touch_count(),
                        input.pointer_position().x});
    }
    // Tap: pressed in frame 0, released in frame 1.
    EXPECT_TRUE(seen[0].down && seen[0].held && !seen[0].up);
    EXPECT_TRUE(!seen[1].down && !seen[1].held && seen[1].up);
    EXPECT_EQ(seen[0].touches, 1);
    // Drag from 0.1 s: pressed in frame 2, held while moving, released at the end point.
    EXPECT_TRUE(seen[2].down && seen[2].held);
    EXPECT_TRUE(!seen[3].down && seen[3].held && !seen[3].up);
    EXPECT_FLOAT_EQ(seen[3].x, 10);
    EXPECT_EQ(seen[3].touches, 0) << "a drag is the pointer's, not a finger's";
    EXPECT_TRUE(seen[5].held);
    EXPECT_FLOAT_EQ(seen[5].x, 30);
    EXPECT_TRUE(seen[6].up && !seen[6].held);
    EXPECT_FLOAT_EQ(seen[6].x, 40);
    EXPECT_TRUE(player.finished());
}

}  // namespace
}  // namespace cs

namespace cs {
namespace {

class ProgramTest : public ::testing::Test {
protected:
    test::ScenarioRun scenario;
    std::string out;
    int run(const std::string& args, const std::string& prefix = "") {
        int rc = scenario.run_program(args, out, prefix);
        if (rc == -1) ADD_FAILURE() << "CS_GAME_BINARY is not set (run the tests through ctest)";
        return rc;
    }
};

// After an idle battle every player unit has fallen: the summary counts the living, and the tag
// table of scene objects is only shown with --verbose.
TEST_F(ProgramTest, AnIdleBattleEndsWithNoLivingPlayerUnits) {
    ASSERT_EQ(run("--headless --scene GamePlay --seconds 200"), 0) << out;
    EXPECT_NE(out.find("player units: 0 alive on the field"), std::string::npos) << out;
    EXPECT_EQ(out.find("objects shown by tag"), std::string::npos) << out;
    ASSERT_EQ(run("--headless --scene GamePlay --frames 5 --verbose"), 0) << out;
    EXPECT_NE(out.find("objects shown by tag"), std::string::npos) << out;
}

// A scenario that cannot go on stops with one line and status 2, as a bad argument does.
TEST_F(ProgramTest, MalformedStepsAndClicksOnMissingButtonsExitWithTwo) {
    auto tap = scenario.write("tap.json", R"({"scene": "GamePlay", "steps": [{"at": 0.1, "tap": "foo"}]})");
    EXPECT_EQ(run("--headless --script '" + tap.string() + "'"), 2);
    EXPECT_NE(out.find("step 1: \"tap\" expects [x, y]"), std::string::npos) << out;
    auto click = scenario.write("click.json", R"({"scene": "GamePlay", "steps": [{"at": 0.1, "click": "No such button"}, {"at": 5, "quit": true}]})");
    EXPECT_EQ(run("--headless --script '" + click.string() + "'"), 2);
    EXPECT_NE(out.find("cannot click \"No such button\""), std::string::npos) << out;
    EXPECT_EQ(out.find("Castle Siege: GamePlay"), std::string::npos) << "no summary of a failed run: " << out;
}

// Numbers a step cannot take (beyond the float range, a negative time scale) are refused before
// the run, with one line.
TEST_F(ProgramTest, StepNumbersBeyondTheirRangeExitWithTwoAndOneLine) {
    for (const char* step : {R"("time_scale": 1e300)", R"("time_scale": -1)",
                             R"("move": {"object": "Manager", "position": [1e300, 0, 0]})",
                             R"("touches": [[600, 300, 1e300, 0], [700, 300, -1e300, 0]])"}) {
        SCOPED_TRACE(step);
        auto script = scenario.write("s.json", std::string(R"({"scene": "GamePlay", "steps": [{"at": 0.1, )") + step + "}]}");
        EXPECT_EQ(run("--headless --script '" + script.string() + "'"), 2) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("step 1: "), std::string::npos) << out;
    }
}

// A display that cannot be opened leaves a headless run with one line; a screenshot then needs
// a window and is refused.
TEST_F(ProgramTest, ADisplayThatCannotBeOpenedRunsHeadless) {
    EXPECT_EQ(run("--scene GamePlay --frames 3", "DISPLAY=:93 WAYLAND_DISPLAY= "), 0) << out;
    EXPECT_NE(out.find("running headless"), std::string::npos) << out;
    EXPECT_EQ(run("--scene GamePlay --frames 3 --screenshot '" + (scenario.dir() / "x.png").string() + "'",
                  "DISPLAY=:93 WAYLAND_DISPLAY= "),
              2)
        << out;
    EXPECT_FALSE(std::filesystem::exists(scenario.dir() / "x.png"));
}

// Numbers the run cannot use as counts or durations are bad arguments: exit 2 and one line that
// names the option; the edges of what is taken pass.
TEST(CommandLine, NumbersBeyondWhatARunCanUseAreRefused) {
    const std::pair<std::vector<const char*>, bool> cases[] = {
        {{"--frames", "18446744073709551615"}, true},
        {{"--frames", "18446744073709551616"}, false},
        {{"--frames", "0"}, false},
        {{"--seed", "18446744073709551615"}, true},
        {{"--seed", "99999999999999999999999"}, false},
        {{"--seconds", "1e9"}, true},
        {{"--seconds", "inf"}, false},
        {{"--seconds", "1e300"}, false},
        {{"--seconds", "nan"}, false},
        {{"--dump-every", "inf"}, false},
        {{"--max-fps", "0"}, true},
        {{"--max-fps", "1"}, true},
        {{"--max-fps", "1000"}, true},
        {{"--max-fps", "nan"}, false},
        {{"--max-fps", "1e-300"}, false},
        {{"--max-fps", "1e300"}, false},
        {{"--max-fps", "-inf"}, false},
    };
    for (const auto& [args, taken] : cases) {
        SCOPED_TRACE(std::string(args[0]) + " " + args[1]);
        std::vector<const char*> argv = {"castle-siege", "--headless"};
        argv.insert(argv.end(), args.begin(), args.end());
        RunOptions o;
        testing::internal::CaptureStderr();
        auto status = parse_command_line(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), o);
        std::string said = testing::internal::GetCapturedStderr();
        if (taken) {
            EXPECT_EQ(status, std::nullopt) << said;
            continue;
        }
        EXPECT_EQ(status, std::optional<int>(2));
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(args[0]), std::string::npos) << said;
    }
}

TEST(CommandLine, WindowSizeAndHelp) {
    EXPECT_EQ(parse_window_size("1024x768"), std::optional<Vec2>(Vec2{1024, 768}));
    EXPECT_EQ(parse_window_size("720X1280"), std::optional<Vec2>(Vec2{720, 1280}));
    for (const char* bad : {"", "1024", "1024x", "x768", "10x10", "1024x768x2", "-5x100", "axb"})
        EXPECT_EQ(parse_window_size(bad), std::nullopt) << bad;
    const char* argv[] = {"castle-siege", "--window", "800x600"};
    RunOptions o;
    EXPECT_EQ(parse_command_line(3, const_cast<char**>(argv), o), std::nullopt);
    EXPECT_EQ(o.window, std::optional<Vec2>(Vec2{800, 600}));
    const char* bad[] = {"castle-siege", "--window", "big"};
    EXPECT_EQ(parse_command_line(3, const_cast<char**>(bad), o), std::optional<int>(2));
}

}  // namespace
}  // namespace cs
