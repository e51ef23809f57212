#pragma once
// What the fuzz targets over the engine share: a headless world as a run makes it (engine
// services, no window, saved data in a private folder), and the split of one input into the files
// of a content folder.
//
// A content input is a scene and the templates it uses, one after another:
//
//   {"objects": [{"template": "Knight"}]}
//   === Knight
//   {"name": "Knight", "components": [...]}
//
// The text before the first "\n=== " line is the scene; each "=== NAME" line starts the template
// NAME. Templates the input does not hold come from the game's own content folder.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace cs::fuzz {

// Registers the game's types and silences the log's echo (CS_FUZZ_LOG=1 keeps it); once per process.
void set_up_process();

// A fresh headless world on the game's content, with the game's class-level state reset.
std::unique_ptr<World> make_world();
// Takes the world down and resets the game's class-level state, as the end of a run does.
void end_world(std::unique_ptr<World>& world);

// A folder of the process's own under the temporary folder (made once, kept for the run).
const std::filesystem::path& scratch_folder();

struct ContentFiles {
    std::string scene;
    std::vector<std::pair<std::string, std::string>> templates;  // name, text
};
ContentFiles split_content(std::string_view input);

}  // namespace cs::fuzz
