// The ad service end to end: the game binary plays a script on the ad-service check scene, and
// the analytics lines and the opened address are read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/scenario_run.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

TEST(AdServiceScenario, AHeadlessRunReportsImpressionsAndLevelStartsAndLogsTheStoreAddress) {
    test::ScenarioRun run;
    std::string script = (std::filesystem::path(__FILE__).parent_path() / "scenarios" / "ad_service_run.json").string();
    std::string log;
    int status = run.run_program("--headless --verbose --script '" + script + "'", log);
    if (status == -1) GTEST_SKIP() << "CS_GAME_BINARY is not set (run through ctest)";
    ASSERT_EQ(status, 0) << log;

    std::vector<nlohmann::json> lines;
    std::istringstream in(testing::read_file(run.options.data_dir + "/analytics.jsonl"));
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    // The banner shown by ShowAdIfReady, then the interstitial, then the level start.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["parameters"][0], nlohmann::json::array({"ad_platform", "AppLovin"}));
    EXPECT_EQ(lines[0]["parameters"][3], nlohmann::json::array({"ad_format", "banner"}));
    EXPECT_EQ(lines[1]["parameters"][2], nlohmann::json::array({"ad_unit_name", "interstitial-main"}));
    EXPECT_EQ(lines[1]["parameters"][4], nlohmann::json::array({"value", 0.002}));
    EXPECT_EQ(lines[2], (nlohmann::json{{"event", "level_0_start"}, {"parameters", nlohmann::json::array()}}));

    EXPECT_NE(log.find("https://store.example.com/store/apps/details?id=com.example.castlesiege"), std::string::npos);
    EXPECT_EQ(log.find("local-development-key"), std::string::npos);  // the key is never logged
}

}  // namespace
}  // namespace cs
