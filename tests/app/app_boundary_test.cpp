// The application reaches the game through one header, game/game.h: it sets no class-level
// member of a subsystem and includes no subsystem header.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "engine/core/files.h"

namespace cs {
namespace {

TEST(AppBoundary, TheAppIncludesOnlyTheGamesOneHeader) {
    namespace fs = std::filesystem;
    const fs::path app = fs::path(CS_CONTENT_DIR).parent_path() / "app";
    ASSERT_TRUE(fs::is_directory(app)) << app;
    const std::regex game_include(R"(^\s*#\s*include\s*"(game/[^"]+)\")");
    int files = 0, reached = 0;
    for (const auto& entry : fs::directory_iterator(app)) {
        std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        ++files;
        std::string text;
        ASSERT_TRUE(read_file(entry.path(), text)) << entry.path();
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, game_include)) continue;
            EXPECT_EQ(m[1].str(), "game/game.h") << entry.path().filename() << ": " << line;
            ++reached;
        }
    }
    EXPECT_GT(files, 3);
    EXPECT_GT(reached, 0) << "the app registers the game through its header";
}

}  // namespace
}  // namespace cs
