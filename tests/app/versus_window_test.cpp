// The two-player scene drawn in a window (under a virtual display where there is none): both
// castles on the screen, each side's own castle on its left, and handing the device over moves
// the camera to the other side's view.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/display.h"
#include "support/screenshot.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

struct Shot : test::Screenshot {
    // Pixels of the band of rows [y0, y1) from the top, columns [x0, x1), whose colour passes.
    template <class F>
    int count(int x0, int x1, int y0, int y1, F test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = pixel(x, y);
                n += test(p[0], p[1], p[2]);
            }
        return n;
    }
};

bool red_roof(int r, int g, int b) { return r > 150 && g < 90 && b < 90; }
bool blue_roof(int r, int g, int b) { return b > 150 && r < 110 && g < 140; }

class VersusWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!game) GTEST_SKIP() << "CS_GAME_BINARY is not set (run through ctest)";
        if (!displaytest::has_display() && !displaytest::have_xvfb()) GTEST_SKIP() << "no display and no xvfb-run";
        dir = fs::temp_directory_path() / ("cs-versus-window-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    // Two people on one device; `extra` steps, then a screenshot at 0.6 seconds.
    bool shoot(const std::string& name, const std::string& extra, Shot& shot, std::string& out) {
        fs::path script = dir / (name + ".json");
        std::ofstream(script) << R"({"scene": "Versus", "screen": [1280, 720], "steps": [
            {"at": 0, "set": {"static": "VersusMatch.opponent", "value": "friend"}},)"
                              << extra << R"({"at": 0.6, "quit": true}]})";
        fs::path png = dir / (name + ".png");
        fs::path log = dir / "log.txt";
        std::string cmd = displaytest::display_prefix() + "'" + game + "' --data-dir '" + (dir / "data").string() +
                          "' --script '" + script.string() + "' --screenshot '" + png.string() + "' > '" +
                          log.string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        out = displaytest::read_file(log);
        return rc == 0 && shot.load(png);
    }
    const char* game = std::getenv("CS_GAME_BINARY");
    fs::path dir;
};

TEST_F(VersusWindow, BothCastlesShowAndHandingOverTurnsTheViewToTheOtherSide) {
    Shot first, swapped;
    std::string out;
    ASSERT_TRUE(shoot("first", "", first, out)) << out;
    ASSERT_TRUE(shoot("swapped", R"({"at": 0.2, "key_down": "tab"}, {"at": 0.25, "key_up": "tab"}, {"at": 0.35, "key": "return"},)", swapped, out))
        << out;
    ASSERT_EQ(first.w, 1280);
    ASSERT_EQ(first.h, 720);
    // The castles' roofs stand in the upper middle band of the screen, one in each outer third.
    const int top = 150, bottom = 460;
    auto left = [&](const Shot& s, auto test) { return s.count(0, 420, top, bottom, test); };
    auto right = [&](const Shot& s, auto test) { return s.count(860, 1280, top, bottom, test); };
    // Player 1 (red) sees its own castle on the left and the blue one on the right...
    EXPECT_GT(left(first, red_roof), 500);
    EXPECT_GT(right(first, blue_roof), 500);
    EXPECT_LT(left(first, blue_roof), 50);
    EXPECT_LT(right(first, red_roof), 50);
    // ...and after the hand-over Player 2 looks from the other long edge: blue left, red right.
    EXPECT_GT(left(swapped, blue_roof), 500);
    EXPECT_GT(right(swapped, red_roof), 500);
    EXPECT_LT(left(swapped, red_roof), 50);
    EXPECT_LT(right(swapped, blue_roof), 50);
}

}  // namespace
}  // namespace cs
