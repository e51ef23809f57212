// The README's balance table is the balance tool's own output: a short run of the tool on two
// levels gives, word for word, the table's header and those levels' rows, and the table holds a
// row for every level. Each play of the tool runs apart from the others, so a row does not depend
// on which levels were played before it.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/levels/level_manager.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

// The lines of the README's Markdown table that follows the balance tool's command.
std::vector<std::string> readme_table() {
    std::ifstream in(fs::path(CS_CONTENT_DIR).parent_path() / "README.md");
    std::vector<std::string> rows;
    std::string line;
    bool section = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (section) break;
            section = line == "## Balance";
            continue;
        }
        if (section && line.rfind("|", 0) == 0) rows.push_back(line);
    }
    return rows;
}

std::vector<std::string> tool_table(const std::string& args) {
    std::vector<std::string> rows;
    FILE* p = ::popen((std::string("'") + CS_BALANCE_BINARY + "' " + args).c_str(), "r");
    if (!p) return rows;
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    EXPECT_EQ(::pclose(p), 0) << out;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("|", 0) == 0) rows.push_back(line);
    return rows;
}

TEST(BalanceTable, TheReadmesTableIsWhatTheToolPrints) {
    const std::vector<std::string> readme = readme_table();
    // The header, the rule and a row a level.
    ASSERT_EQ(readme.size(), 2u + static_cast<size_t>(LevelManager::kLevelCount)) << "the README's Balance table";
    const std::vector<std::string> tool = tool_table("--levels 1-2 --seeds 3 --markdown");
    ASSERT_EQ(tool.size(), 4u);
    for (size_t i = 0; i < tool.size(); ++i) EXPECT_EQ(readme[i], tool[i]) << "line " << i + 1 << " of the table";
}

}  // namespace
}  // namespace cs
