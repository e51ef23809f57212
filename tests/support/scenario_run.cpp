/*
 * Plays a scenario script through run_game and reads the dump it leaves back as JSON snapshots.
 * The constructor empties a folder and fills in the options, play writes the script text there,
 * play_file runs it, and snapshots parses what was dumped. With the default options the script of
 * play, the data folder and the dump share that folder, and the destructor deletes it, so read
 * results before the object goes. The free functions at the end search one parsed snapshot.
 */
#include "support/scenario_run.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/files.h"

namespace cs::test {

namespace fs = std::filesystem;
using nlohmann::json;

ScenarioRun::ScenarioRun() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "run";
    // Parameterised tests have a slash in their names, which would nest folders: suite "Sizes/Fit"
    // with test "Works/0" becomes "Sizes-Fit-Works-0".
    for (char& c : name)
        if (c == '/') c = '-';
    // The process id keeps test programs running side by side apart. A second ScenarioRun in the
    // same test gets the same path and wipes the first one's files.
    dir_ = fs::temp_directory_path() / ("cs-scenario-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    options.headless = true;
    options.seed = 7;
    options.content_dir = CS_CONTENT_DIR;
    options.data_dir = (dir_ / "data").string();
    options.dump = (dir_ / "dump.jsonl").string();
}

ScenarioRun::~ScenarioRun() {
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing, and a throw out of a
    // destructor would end the program.
    fs::remove_all(dir_, ec);
}

fs::path ScenarioRun::write(const std::string& name, const std::string& text) const {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    return p;
}

int ScenarioRun::run(const fs::path& script) {
    RunOptions o = options;
    o.script = script.string();
    // A stale dump from an earlier run of this test goes; only a plain file, never a device or
    // anything outside what a dump can be.
    std::error_code ec;
    if (!o.dump.empty() && fs::is_regular_file(fs::symlink_status(o.dump, ec))) fs::remove(o.dump, ec);
    int status = run_game(o);
    // A run that ended normally wrote no line of a step it could not carry out, nor of bad
    // content: a scenario with a mistyped name tests nothing.
    if (status == 0)
        for (const json& snap : snapshots())
            for (const auto& l : snap["log"]) {
                const std::string line = l.get<std::string>();
                // rfind from position 0 can match only at the start, so a line that merely quotes
                // such an error further in does not count.
                if (line.rfind("error: scenario:", 0) == 0 || line.rfind("error: content error:", 0) == 0)
                    ADD_FAILURE() << script << ": " << line;
            }
    return status;
}

std::vector<json> ScenarioRun::play(const std::string& script_text) {
    return play_file(write("script.json", script_text));
}

std::vector<json> ScenarioRun::play_file(const fs::path& script) {
    EXPECT_EQ(run(script), 0) << script;
    return snapshots();
}

std::string ScenarioRun::script(const std::string& scene, float frame_time, int width, int height,
                                const std::string& steps) {
    // The parts are pasted in unescaped, so `scene` must need no JSON escaping. ("A", 0.05f, 800,
    // 600, "") gives {"scene": "A", "frame_time": 0.05, "screen": [800, 600], "steps": []}.
    std::ostringstream s;
    s << R"({"scene": ")" << scene << R"(", "frame_time": )" << frame_time << R"(, "screen": [)" << width << ", "
      << height << R"(], "steps": [)" << steps << "]}";
    return s.str();
}

std::string ScenarioRun::dump_text() const {
    std::string text;
    read_file(options.dump, text);
    return text;
}

std::vector<json> ScenarioRun::snapshots() const {
    std::vector<json> out;
    std::ifstream in(options.dump);
    for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
    return out;
}

int ScenarioRun::run_program(const std::string& args, std::string& output, const std::string& prefix) const {
    const char* game = std::getenv("CS_GAME_BINARY");
    if (!game) return -1;
    fs::path out = dir_ / "program-output.txt";
    // `prefix` needs its own trailing space, or it runs into the quoted program path.
    std::string cmd = prefix + "'" + game + "' " + args + " --data-dir '" + options.data_dir + "' > '" +
                      out.string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    output.clear();
    read_file(out, output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The first object of that name wins. The result points into `snap`, which must outlive it; the
// static fallback keeps the reference valid after a failure.
const json& snapshot_object(const json& snap, const std::string& name) {
    for (const auto& o : snap["objects"])
        if (o["name"] == name) return o;
    ADD_FAILURE() << "no object " << name;
    static const json none = json::object();
    return none;
}

// A missing object adds two failures, one from snapshot_object and one here, since the empty
// fallback has no behaviours.
json snapshot_behaviour(const json& snap, const std::string& object, const std::string& type) {
    const json& o = snapshot_object(snap, object);
    if (o.contains("behaviours"))
        for (const auto& b : o["behaviours"])
            if (b["type"] == type) return b;
    ADD_FAILURE() << object << " has no " << type;
    return json::object();
}

int snapshot_count_named(const json& snap, const std::string& name) {
    int n = 0;
    for (const auto& o : snap["objects"]) n += o["name"] == name;
    return n;
}

bool snapshot_logged(const json& snap, const std::string& text) {
    for (const auto& l : snap["log"])
        if (l.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

}  // namespace cs::test
