#pragma once
// The one way a test plays a scenario end to end: write the script into a fresh folder of the
// test's own, run it headless through the game's runner on the real content, and read the dump
// back, one JSON object per snapshot. Also a few look-ups into a snapshot.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"

namespace cs::test {

class ScenarioRun {
public:
    // A fresh folder named after the running test; removed at the end.
    ScenarioRun();
    ~ScenarioRun();
    ScenarioRun(const ScenarioRun&) = delete;
    ScenarioRun& operator=(const ScenarioRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // Writes `text` to a file in the folder; returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) const;

    // What every run uses unless a test changes it: headless, seed 7, the game's content, a data
    // folder inside the test's folder, the dump into "dump.jsonl".
    RunOptions options;

    // Runs `script` (a file) with `options`; returns the exit code. A run that ends with 0 but
    // logged a scenario or content error (a step on a missing object, say) fails the test.
    int run(const std::filesystem::path& script);
    // Writes the script text, runs it, expects exit status 0 and returns the snapshots.
    std::vector<nlohmann::json> play(const std::string& script_text);
    // Runs a script file, expects exit status 0 and returns the snapshots.
    std::vector<nlohmann::json> play_file(const std::filesystem::path& script);
    // The script of `steps` (the text of a JSON list's items) on `scene`.
    static std::string script(const std::string& scene, float frame_time, int width, int height,
                              const std::string& steps);

    // The snapshots of the last run's dump (none when it wrote none).
    std::vector<nlohmann::json> snapshots() const;
    // The dump's text, byte for byte.
    std::string dump_text() const;

    // Runs the game program itself (CS_GAME_BINARY, set by ctest) with `args` and the test's
    // data folder, after the command `prefix` (e.g. one that gives it a display); its exit
    // status, with what it printed in `output`. -1 when the program is not known (skip).
    int run_program(const std::string& args, std::string& output, const std::string& prefix = "") const;

private:
    std::filesystem::path dir_;
};

// ---- look-ups into a snapshot; a missing object or behaviour fails the test ----

const nlohmann::json& snapshot_object(const nlohmann::json& snap, const std::string& name);
nlohmann::json snapshot_behaviour(const nlohmann::json& snap, const std::string& object, const std::string& type);
// How many objects of the snapshot have this name.
int snapshot_count_named(const nlohmann::json& snap, const std::string& name);
// True when a log line of the snapshot contains `text`.
bool snapshot_logged(const nlohmann::json& snap, const std::string& text);

}  // namespace cs::test
