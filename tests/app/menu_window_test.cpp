// The menus in a window (under a virtual display where there is none): the main menu and the
// level selection drawn, judged by regions, and a click on level 1 and on play reaching the battle.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "engine/ui/layout.h"
#include "game/game_types.h"
#include "support/display.h"
#include "support/screenshot.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

// Runs the game program as a child process and judges what it leaves behind: a screenshot for the
// two drawing tests, a state dump for the click test. The same scene is also loaded in the test's
// own world, whose widget rectangles say where in the picture to look and where to click. That
// works only while both sides use a 1280 x 720 screen. Colours are judged loosely, by the share of
// a region's pixels that fall in a range.
struct Shot : test::Screenshot {
    // The share of the pixels of a rectangle that pass `test`.
    float share(Rect r, const std::function<bool(Color)>& test) const {
        int n = 0, all = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                if (x >= 0 && y >= 0 && x < w && y < h) {
                    ++all;
                    n += test(at(x, y));
                }
        // Only pixels inside the picture are counted, so a rectangle partly off screen is judged
        // by its visible part, and one wholly outside gives 0 instead of dividing by zero.
        return all ? static_cast<float>(n) / static_cast<float>(all) : 0;
    }
};

// The three colour ranges cannot overlap: orange needs red above 0.7 where dark orange stops at
// 0.6, and green below 0.7 where yellow text starts above it. A pixel of a locked level thus never
// counts as one of an open level.
bool orange(Color c) { return c.r > 0.7f && c.g > 0.45f && c.g < 0.7f && c.b < 0.35f; }
bool dark_orange(Color c) { return c.r > 0.35f && c.r < 0.6f && c.g > 0.25f && c.g < 0.45f && c.b < 0.25f; }
bool yellow_text(Color c) { return c.r > 0.8f && c.g > 0.7f && c.b < 0.45f; }
bool backdrop(Color c) { return std::abs(c.r - 0.16f) < 0.04f && std::abs(c.g - 0.22f) < 0.04f && std::abs(c.b - 0.30f) < 0.04f; }

// Where the widgets of a menu scene are on a 1280 x 720 screen.
struct MenuLayout {
    World world;
    ContentLibrary content{CS_CONTENT_DIR};
    bool load(const std::string& scene) {
        // Types are registered and class-level state is cleared before the scene is loaded, so
        // nothing set by an earlier test in this process reaches it.
        register_game_types();
        reset_game_state();
        world.set_screen_size({1280, 720});
        world.set_scene_source(&content);
        return content.open() && world.load_scene_now(scene);
    }
    // The name must exist in the loaded scene and carry a UiLayout; neither lookup is checked
    // before use.
    Rect rect(const std::string& name) { return world.find(name)->get_component<UiLayout>()->screen_rect(); }
    // A destructor's body runs before the members are destroyed, so the state is reset while the
    // world still exists.
    ~MenuLayout() { reset_game_state(); }
};

Vec2 centre(Rect r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
Rect inner(Rect r, float k) { return {r.x + r.width * k, r.y + r.height * k, r.width * (1 - 2 * k), r.height * (1 - 2 * k)}; }

struct MenuWindow : ::testing::Test {
    fs::path dir;
    const char* game = std::getenv("CS_GAME_BINARY");
    void SetUp() override {
        if (!game) GTEST_SKIP() << "CS_GAME_BINARY is not set (run through ctest)";
        if (!displaytest::has_display() && !displaytest::have_xvfb()) GTEST_SKIP() << "no display and no xvfb-run";
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("cs-menu-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when no folder was made and the path is still
        // empty.
        if (!dir.empty()) fs::remove_all(dir);
    }
    int run(const std::string& args, std::string& out) {
        fs::path log = dir / "log.txt";
        // The paths added here are quoted, but args goes in as it is so that it can hold several
        // options; callers quote the paths inside it.
        std::string cmd = displaytest::display_prefix() + "'" + game + "' --data-dir '" + (dir / "data").string() + "' " +
                          args + " > '" + log.string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        out = displaytest::read_file(log);
        return rc;
    }
    bool shot(const std::string& scene, Shot& img) {
        std::string out;
        fs::path png = dir / (scene + ".png");
        EXPECT_EQ(run("--scene " + scene + " --frames 10 --screenshot '" + png.string() + "'", out), 0) << out;
        return img.load(png);
    }
};

TEST_F(MenuWindow, TheMainMenuShowsTitleAndButtonsAndKeepsTheRightSideFreeWhileNoPromotionShows) {
    MenuLayout layout;
    ASSERT_TRUE(layout.load("MainMenu"));
    Shot img;
    ASSERT_TRUE(shot("MainMenu", img));
    ASSERT_EQ(img.w, 1280);
    // The inset drops the button's edges, and asking for just over half leaves room for the label
    // drawn on the orange.
    for (const char* b : {"Play button", "Versus button", "Rate button", "More games button", "Privacy button",
                          "Settings button"})
        EXPECT_GT(img.share(inner(layout.rect(b), 0.15f), orange), 0.5f) << b;
    EXPECT_GT(img.share(layout.rect("Title"), yellow_text), 0.02f);
    // The right third holds the cross-promotion panel, which stays hidden while it has no game to
    // show (no list address in the shipped scene); the versus choice opens only from its button.
    EXPECT_GT(img.share({900, 60, 360, 600}, backdrop), 0.98f);
}

TEST_F(MenuWindow, TheLevelSelectionShowsOnlyTheFirstLevelOpen) {
    MenuLayout layout;
    ASSERT_TRUE(layout.load("LevelSelection"));
    Shot img;
    ASSERT_TRUE(shot("LevelSelection", img));
    Rect first = layout.rect("Canvas/Levels/Level 1"), second = layout.rect("Canvas/Levels/Level 2");
    // The open level in full colour, a locked one greyed with its lock.
    EXPECT_GT(img.share(inner(first, 0.2f), orange), 0.4f);
    EXPECT_GT(img.share(inner(second, 0.2f), dark_orange), 0.3f);
    EXPECT_LT(img.share(inner(second, 0.2f), orange), 0.05f);
    // Both locks have the same name, so each is looked up under its own level.
    Rect lock1 = layout.world.find("Canvas/Levels/Level 1")->child("lock")->get_component<UiLayout>()->screen_rect();
    Rect lock2 = layout.world.find("Canvas/Levels/Level 2")->child("lock")->get_component<UiLayout>()->screen_rect();
    auto grey = [](Color c) { return std::abs(c.r - c.g) < 0.05f && std::abs(c.g - c.b) < 0.08f && c.r > 0.3f; };
    EXPECT_GT(img.share(inner(lock2, 0.25f), grey), 0.2f);
    EXPECT_LT(img.share(inner(lock1, 0.25f), grey), 0.05f);
    // The first level's description in the panel.
    auto light = [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.75f; };
    EXPECT_GT(img.share(layout.rect("Canvas/Description panel/Description"), light), 0.01f);
}

TEST_F(MenuWindow, AClickOnTheFirstLevelAndOnPlayLeadsToTheBattle) {
    MenuLayout layout;
    ASSERT_TRUE(layout.load("LevelSelection"));
    Vec2 level = centre(layout.rect("Canvas/Levels/Level 1")), play = centre(layout.rect("Play button"));
    // Gives a JSON pair with six decimals, such as [640.000000, 360.000000].
    auto point = [](Vec2 p) { return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + "]"; };
    // Press and release are 0.1 s apart, two frames of 0.05 s. The dump 2.5 s after the tap on
    // play is to catch the loading scene, the one ten seconds later the battle. The temporary
    // stream closes at the end of the statement, so the script is complete before the game starts.
    std::ofstream(dir / "s.json") << R"({"scene": "LevelSelection", "frame_time": 0.05, "screen": [1280, 720], "steps": [
        {"at": 0.5, "pointer_down": )" + point(level) + R"(}, {"at": 0.6, "pointer_up": )" + point(level) + R"(},
        {"at": 1.0, "tap": )" + point(play) + R"(}, {"at": 3.5, "dump": true},
        {"at": 13.5, "dump": true}, {"at": 13.6, "quit": true}]})";
    std::string out;
    ASSERT_EQ(run("--script '" + (dir / "s.json").string() + "' --dump '" + (dir / "d.jsonl").string() + "'", out), 0) << out;
    std::vector<nlohmann::json> snaps;
    std::ifstream in(dir / "d.jsonl");
    for (std::string l; std::getline(in, l);) snaps.push_back(nlohmann::json::parse(l));
    // At least two, since the run may add a closing snapshot after the two dump steps.
    ASSERT_GE(snaps.size(), 2u) << out;
    EXPECT_EQ(snaps[0]["scene"], "LoadingScene");
    EXPECT_EQ(snaps[1]["scene"], "GamePlay");
    // The stored level counts from 0, so the button named Level 1 gives 0.
    EXPECT_EQ(snaps[1]["statics"]["Preferences.Level"], 0);
}

}  // namespace
}  // namespace cs
