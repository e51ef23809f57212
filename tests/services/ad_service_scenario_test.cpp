// The ad service end to end: the game binary plays a script on the ad-service check scene, and
// the analytics lines and the opened address are read back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/platform/temp_dir.h"

namespace cs {
namespace {

TEST(AdServiceScenario, AHeadlessRunReportsImpressionsAndLevelStartsAndLogsTheStoreAddress) {
    const char* game = std::getenv("CS_GAME_BINARY");
    if (!game) GTEST_SKIP() << "CS_GAME_BINARY is not set (run through ctest)";
    testing::TempDir dir;
    std::string data = dir.file("data");
    std::string out = dir.file("out.txt");
    std::string script = (std::filesystem::path(__FILE__).parent_path() / "scenarios" / "ad_service_run.json").string();
    std::string cmd = std::string(game) + " --headless --verbose --script '" + script + "' --data-dir '" + data +
                      "' > '" + out + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testing::read_file(out);

    std::vector<nlohmann::json> lines;
    std::istringstream in(testing::read_file(data + "/analytics.jsonl"));
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    // The banner shown by ShowAdIfReady, then the interstitial, then the level start.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["parameters"][0], nlohmann::json::array({"ad_platform", "AppLovin"}));
    EXPECT_EQ(lines[0]["parameters"][3], nlohmann::json::array({"ad_format", "banner"}));
    EXPECT_EQ(lines[1]["parameters"][2], nlohmann::json::array({"ad_unit_name", "interstitial-main"}));
    EXPECT_EQ(lines[1]["parameters"][4], nlohmann::json::array({"value", 0.002}));
    EXPECT_EQ(lines[2], (nlohmann::json{{"event", "level_0_start"}, {"parameters", nlohmann::json::array()}}));

    std::string log = testing::read_file(out);
    EXPECT_NE(log.find("https://store.example.com/store/apps/details?id=com.example.castlesiege"), std::string::npos);
    EXPECT_EQ(log.find("local-development-key"), std::string::npos);  // the key is never logged
}

}  // namespace
}  // namespace cs
