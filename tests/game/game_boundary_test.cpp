// The game sees the engine only through the engine's own headers. The build hides the engine's
// libraries from game targets, except those whose headers sit in the system's own include
// folder; this test catches those. (fmt is the engine log's own formatting, open to all.)

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "engine/core/files.h"

namespace cs {
namespace {

TEST(GameBoundary, GameSourcesIncludeNoThirdPartyHeader) {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(CS_CONTENT_DIR).parent_path() / "game";
    ASSERT_TRUE(fs::is_directory(game)) << game;
    const std::regex system_include(R"(^\s*#\s*include\s*<([^>]+)>)");
    const char* forbidden[] = {"SDL", "GL/", "bt", "Bullet", "Detour", "Recast", "sqlite", "nlohmann/",
                               "curl/", "pugixml", "stb/", "imgui", "CLI/"};
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(game)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        std::string text;
        ASSERT_TRUE(read_file(entry.path(), text)) << entry.path();
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, system_include)) continue;
            for (const char* f : forbidden)
                EXPECT_NE(m[1].str().rfind(f, 0), 0u) << entry.path().lexically_relative(game) << ": " << line;
        }
    }
    EXPECT_GT(files, 10);
}

// The battle and the level set-up use each other, but only from their source files: no header of
// one includes a header of the other, so the cycle stays out of every declaration.
TEST(GameBoundary, TheBattleAndTheLevelsMeetOnlyInSourceFiles) {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(CS_CONTENT_DIR).parent_path() / "game";
    const std::pair<const char*, const char*> pairs[] = {{"battle", "game/levels/"}, {"levels", "game/battle/"}};
    for (const auto& [folder, other] : pairs) {
        int headers = 0;
        for (const auto& entry : fs::directory_iterator(game / folder)) {
            if (entry.path().extension() != ".h") continue;
            ++headers;
            std::string text;
            ASSERT_TRUE(read_file(entry.path(), text)) << entry.path();
            EXPECT_EQ(text.find(std::string("#include \"") + other), std::string::npos) << entry.path().lexically_relative(game);
        }
        EXPECT_GT(headers, 3) << folder;
    }
}

}  // namespace
}  // namespace cs
