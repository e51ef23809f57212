// The game in a window of a portrait phone's shape and of a 21:9 monitor's: the battle screen and
// the two-player battle screen as the window lays them out, read back from the run's dump. No
// widget leaves the window and none overlaps another (the check of support/interface_check.h).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "support/display.h"
#include "support/interface_check.h"
#include "support/scenario_run.h"

namespace cs {
namespace {

using displaytest::has_display;
using displaytest::have_xvfb;

struct HudWindow : ::testing::Test {
    test::ScenarioRun scenario;
    void SetUp() override {
        if (!std::getenv("CS_GAME_BINARY")) GTEST_SKIP() << "CS_GAME_BINARY is not set (run through ctest)";
        if (!has_display() && !have_xvfb()) GTEST_SKIP() << "no display and no xvfb-run";
    }
    // Plays `steps` on `scene` in a window of that size; the snapshots of its dump.
    std::vector<nlohmann::json> play(const std::string& scene, Vec2 size, const std::string& steps) {
        const std::string script = test::ScenarioRun::script(scene, 1.0f / 60, static_cast<int>(size.x), static_cast<int>(size.y), steps);
        const auto file = scenario.write("hud.json", script);
        // A virtual screen that holds the widest and the tallest window.
        const std::string prefix = has_display() ? "" : "xvfb-run -a -s '-screen 0 2600x1400x24' ";
        std::string out;
        const std::string args = fmt::format("--script '{}' --dump '{}' --window {:.0f}x{:.0f}", file.string(),
                                             scenario.options.dump, size.x, size.y);
        EXPECT_EQ(scenario.run_program(args, out, prefix), 0) << out;
        EXPECT_NE(out.find("Castle Siege"), std::string::npos) << out;
        return scenario.snapshots();
    }
    // The window really had that size: the fader covers all of it.
    static void expect_window(const std::vector<test::WidgetBox>& boxes, Vec2 size) {
        bool found = false;
        for (const auto& b : boxes)
            if (b.name == "Fader") {
                found = true;
                EXPECT_NEAR(b.rect.width, size.x, 0.5f);
                EXPECT_NEAR(b.rect.height, size.y, 0.5f);
            }
        EXPECT_TRUE(found) << "no fader in the dump";
    }
    static std::string all(const std::vector<std::string>& problems) {
        std::string s;
        for (const auto& p : problems) s += p + "\n";
        return s;
    }
};

const Vec2 kWindows[] = {{720, 1280}, {2560, 1080}};

TEST_F(HudWindow, BattleScreenAndPausePanelFitPortraitAndWideWindows) {
    for (Vec2 size : kWindows) {
        SCOPED_TRACE(fmt::format("{:.0f}x{:.0f}", size.x, size.y));
        auto snaps = play("GamePlay", size, R"(
          {"at": 0, "set": {"static": "Preferences.Tutorial", "value": 1}},
          {"at": 1.0, "dump": true},
          {"at": 1.1, "click": "Pause button"},
          {"at": 2.6, "dump": true},
          {"at": 2.7, "quit": true})");
        ASSERT_GE(snaps.size(), 2u);  // and the one at the end
        const auto hud = test::widget_boxes(snaps[0]);
        expect_window(hud, size);
        EXPECT_GT(hud.size(), 30u);
        auto problems = test::off_screen(hud, size);
        for (auto& p : test::overlaps(hud, size)) problems.push_back(p);
        EXPECT_TRUE(problems.empty()) << all(problems);

        // The pause panel over the battle (it opens after a second's fade): on the window, its
        // own widgets apart.
        const auto paused = test::widget_boxes(snaps[1]);
        long panel = -1;
        for (const auto& b : paused)
            if (b.name == "Pause panel") panel = b.chain.front();
        ASSERT_NE(panel, -1) << "the pause panel did not open";
        std::vector<test::WidgetBox> inside;
        for (const auto& b : paused)
            if (std::find(b.chain.begin(), b.chain.end(), panel) != b.chain.end()) inside.push_back(b);
        EXPECT_GT(inside.size(), 4u);
        problems = test::off_screen(inside, size);
        for (auto& p : test::overlaps(inside, size)) problems.push_back(p);
        EXPECT_TRUE(problems.empty()) << all(problems);
    }
}

TEST_F(HudWindow, TwoPlayerBattleScreenFitsPortraitAndWideWindows) {
    for (Vec2 size : kWindows) {
        SCOPED_TRACE(fmt::format("{:.0f}x{:.0f}", size.x, size.y));
        auto snaps = play("Versus", size, R"(
          {"at": 0, "set": {"static": "VersusMatch.opponent", "value": "friend"}},
          {"at": 1.0, "dump": true},
          {"at": 1.1, "quit": true})");
        ASSERT_GE(snaps.size(), 1u);
        const auto hud = test::widget_boxes(snaps[0]);
        EXPECT_GT(hud.size(), 20u);
        auto problems = test::off_screen(hud, size);
        for (auto& p : test::overlaps(hud, size)) problems.push_back(p);
        EXPECT_TRUE(problems.empty()) << all(problems);
    }
}

}  // namespace
}  // namespace cs
