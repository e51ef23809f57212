// The game binary in a window (under a virtual display where there is none): the battle drawn
// to a PNG, and a scripted run played the same in a window as headless.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "engine/scene/content_library.h"
#include "engine/ui/layout.h"
#include "game/game_types.h"
#include "support/battle_content.h"
#include "support/display.h"
#include "support/scenario_run.h"
#include "support/screenshot.h"

namespace cs {
namespace {

namespace fs = std::filesystem;
using displaytest::display_prefix;
using displaytest::has_display;
using displaytest::have_xvfb;

struct Image : test::Screenshot {
    // Pixels of the square of half side `r` around a screen point that pass `test`.
    int count(Vec2 c, int r, const std::function<bool(Color)>& test) const {
        int n = 0;
        for (int y = static_cast<int>(c.y) - r; y <= static_cast<int>(c.y) + r; ++y)
            for (int x = static_cast<int>(c.x) - r; x <= static_cast<int>(c.x) + r; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h && test(at(x, y))) ++n;
        return n;
    }
    Color mean(Vec2 c, int r) const {
        Color s{0, 0, 0, 0};
        int n = 0;
        count(c, r, [&](Color p) {
            s.r += p.r, s.g += p.g, s.b += p.b, ++n;
            return true;
        });
        float k = static_cast<float>(n);
        return {s.r / k, s.g / k, s.b / k, 1};
    }
};

bool grass(Color c) { return c.g > c.r + 0.08f && c.g > c.b + 0.08f; }
bool blue(Color c) { return c.b > c.r + 0.2f && c.b > c.g + 0.1f; }
bool red(Color c) { return c.r > c.g + 0.25f && c.r > c.b + 0.25f; }
bool yellow(Color c) { return c.r > 0.7f && c.g > 0.55f && c.b < 0.45f; }
float brightness(Color c) { return (c.r + c.g + c.b) / 3; }

struct GameRun : ::testing::Test {
    test::ScenarioRun scenario;
    const fs::path& dir = scenario.dir();
    void SetUp() override {
        if (!std::getenv("CS_GAME_BINARY")) GTEST_SKIP() << "CS_GAME_BINARY is not set (run through ctest)";
        if (!has_display() && !have_xvfb()) GTEST_SKIP() << "no display and no xvfb-run";
    }
    fs::path write(const std::string& name, const std::string& text) { return scenario.write(name, text); }
    // Runs the game; a window unless `headless`. Returns the exit status; the output is in `out`.
    int run(const std::string& args, bool headless, std::string& out) {
        return scenario.run_program((headless ? "--headless " : "") + args, out, headless ? "" : display_prefix());
    }
};

// Where things of the battle scene are on a 1280 x 720 screen, from the scene's own camera.
struct BattleLayout {
    World world;
    ContentLibrary content{CS_CONTENT_DIR};
    CameraView* camera = nullptr;
    bool load(Vec2 screen_size = {1280, 720}) {
        register_game_types();
        world.set_screen_size(screen_size);
        world.set_scene_source(&content);
        if (!content.open() || !world.load_scene_now("GamePlay")) return false;
        camera = CameraView::main(world);
        return camera != nullptr;
    }
    Vec2 screen(Vec3 p) const {
        Vec3 s = camera->world_to_screen(p);
        return {s.x, s.y};
    }
};

// How tall the knight standing with its foot at `foot` is drawn: the rows from its foot up that
// show its steel or its blue, until three rows in a row show neither.
int knight_height(const Image& img, Vec2 foot) {
    auto knight = [](Color c) {
        bool steel = std::abs(c.r - c.g) < 0.08f && std::abs(c.b - c.g) < 0.12f && brightness(c) > 0.4f;
        return steel || blue(c);
    };
    auto knight_row = [&](int y) {
        int n = 0;
        for (int x = static_cast<int>(foot.x) - 10; x <= static_cast<int>(foot.x) + 10; ++x)
            n += x >= 0 && x < img.w && y >= 0 && y < img.h && knight(img.at(x, y));
        return n >= 2;
    };
    int tall = 0;
    for (int y = static_cast<int>(foot.y) - 3, misses = 0; y < img.h && misses < 3; ++y) {
        if (knight_row(y)) {
            tall = y - static_cast<int>(foot.y);
            misses = 0;
        } else if (tall > 0) {
            ++misses;
        }
    }
    return tall;
}

TEST_F(GameRun, BattleScreenshotShowsGroundBothCastlesBothSidesAndTheInterface) {
    BattleLayout layout;
    ASSERT_TRUE(layout.load());
    // Time stands still so the spawned units stay where they were put.
    fs::path script = write("battle.json", R"({"scene": "GamePlay", "screen": [1280, 720], "steps": [
      {"at": 0, "time_scale": 0},
      {"at": 0, "spawn": {"template": "Knight", "name": "Shot knight", "position": [-9, 0, -12]}},
      {"at": 0, "spawn": {"template": "Orc", "name": "Shot orc", "position": [9, 0, 8]}},
      {"at": 0.2, "quit": true}]})");
    fs::path png = dir / "battle.png";
    std::string out;
    ASSERT_EQ(run("--script '" + script.string() + "' --screenshot '" + png.string() + "'", false, out), 0) << out;
    Image img;
    ASSERT_TRUE(img.load(png)) << out;
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);

    std::set<int> colours;
    for (size_t i = 0; i + 2 < img.px.size(); i += 3 * 7)
        colours.insert((img.px[i] >> 3) << 10 | (img.px[i + 1] >> 3) << 5 | (img.px[i + 2] >> 3));
    EXPECT_GT(colours.size(), 100u) << "a blank or flat image";

    auto s = [&](Vec3 p) { return layout.screen(p); };
    // Ground: grass beside the road, in front of and between the castles.
    for (Vec3 p : {Vec3{-20, 0, -20}, Vec3{20, 0, 0}, Vec3{-18, 0, 20}})
        EXPECT_GT(img.count(s(p), 3, grass), 40) << "ground at " << p.x << ", " << p.z;
    // The castles: blue roofs and light stone at home, red roofs and dark stone across the field.
    EXPECT_GT(img.count(s({0, 13.5f, -45}), 4, blue), 40);
    EXPECT_GT(img.count(s({-15, 10.5f, -38}), 3, blue), 20);  // a corner tower's roof
    // Light stone on the castle's towers and keep in view (which of them is lit depends on the framing).
    float keep_stone = 0;
    for (Vec3 p : {Vec3{-15.5f, 5, -40}, Vec3{3.6f, 8, -45}, Vec3{1.5f, 10, -41.4f}, Vec3{-1.5f, 10, -41.4f}, Vec3{3.6f, 10, -43}, Vec3{-1.5f, 5, -48.6f}, Vec3{17, 5, -38}, Vec3{17, 5, -36.5f}, Vec3{7, 5, -38}})
        keep_stone = std::max(keep_stone, brightness(img.mean(s(p), 2)));
    EXPECT_GT(keep_stone, 0.5f);
    EXPECT_GT(img.count(s({0, 13.6f, 45}), 2, red), 8);
    EXPECT_GT(img.count(s({-5, 10.8f, 38}), 2, red), 8);
    EXPECT_LT(brightness(img.mean(s({-7, 2.5f, 37}), 2)), 0.45f);  // a wall of the enemy castle
    // A unit of each side in its colours (at the height of its body), and no such colour where
    // there is no unit.
    EXPECT_GT(img.count(s({-9, 2, -12}), 6, blue), 4);
    EXPECT_EQ(img.count(s({9, 2, -12}), 6, blue), 0);
    EXPECT_GT(img.count(s({9, 2, 8}), 6, red), 4);
    EXPECT_EQ(img.count(s({-9, 2, 8}), 6, red), 0);
    // The knight stands tall enough to be told from the other units.
    const int tall = knight_height(img, s({-9, 0, -12}));
    EXPECT_GE(tall, 35) << "the knight is " << tall << " pixels tall";
    // The interface: the gold label's yellow digits at the top right.
    Rect gold = layout.world.find("Canvas/gold text")->get_component<UiLayout>()->screen_rect();
    EXPECT_GT(img.count({gold.x + gold.width / 2, gold.y + gold.height / 2}, static_cast<int>(gold.height / 2), yellow), 20);
    EXPECT_EQ(img.count({100, 600}, 40, yellow), 0);
}

// Both castles, whole, at every screen shape from portrait to wide: the scene's camera keeps the
// view across and widens it up and down on narrow screens, and on the tallest phones too.
TEST_F(GameRun, BothCastlesAreInViewAtFourThreeSixteenNineAndNineSixteen) {
    // A virtual screen that holds a portrait window too.
    const std::string prefix = has_display() ? "" : "xvfb-run -a -s '-screen 0 2400x2400x24' ";
    for (Vec2 size : {Vec2{1024, 768}, Vec2{1280, 720}, Vec2{720, 1280}, Vec2{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)));
        BattleLayout layout;
        ASSERT_TRUE(layout.load(size));
        // The outermost pieces of both castles, at the foot and at the top, fall on the screen.
        for (Vec3 p : {Vec3{-15, 0, -38}, Vec3{15, 10, -38}, Vec3{0, 13.5f, -45}, Vec3{-24, 0, 43}, Vec3{24, 10, 43},
                       Vec3{0, 8, 53}}) {
            Vec2 at = layout.screen(p);
            EXPECT_TRUE(at.x > 0 && at.x < size.x && at.y > 0 && at.y < size.y)
                << p.x << ", " << p.y << ", " << p.z << " is drawn at " << at.x << ", " << at.y;
        }
        fs::path script = write("shape.json", R"({"scene": "GamePlay", "screen": [)" + std::to_string(static_cast<int>(size.x)) +
                                                  ", " + std::to_string(static_cast<int>(size.y)) +
                                                  R"(], "steps": [{"at": 0, "time_scale": 0}, {"at": 0.1, "quit": true}]})");
        fs::path png = dir / "shape.png";
        std::string out;
        ASSERT_EQ(scenario.run_program("--script '" + script.string() + "' --screenshot '" + png.string() + "'", out, prefix), 0)
            << out;
        Image img;
        ASSERT_TRUE(img.load(png)) << out;
        EXPECT_EQ(img.w, static_cast<int>(size.x));
        EXPECT_EQ(img.h, static_cast<int>(size.y));
        auto s = [&](Vec3 p) { return layout.screen(p); };
        EXPECT_GT(img.count(s({0, 13.5f, -45}), 3, blue), 8) << "the player's keep roof";
        EXPECT_GT(img.count(s({0, 13.6f, 45}), 2, red), 4) << "the enemy keep roof";
    }
}

// On a phone held upright the field fills the width closer up: a knight there still stands at
// least 24 pixels tall (at 1280 x 720 it stands 35 or more).
TEST_F(GameRun, AKnightStandsTallEnoughOnAPortraitPhone) {
    const std::string prefix = has_display() ? "" : "xvfb-run -a -s '-screen 0 1400x1400x24' ";
    BattleLayout layout;
    ASSERT_TRUE(layout.load({720, 1280}));
    fs::path script = write("portrait.json", R"({"scene": "GamePlay", "screen": [720, 1280], "steps": [
      {"at": 0, "time_scale": 0},
      {"at": 0, "spawn": {"template": "Knight", "name": "Shot knight", "position": [-9, 0, -12]}},
      {"at": 0.2, "quit": true}]})");
    fs::path png = dir / "portrait.png";
    std::string out;
    ASSERT_EQ(scenario.run_program("--script '" + script.string() + "' --screenshot '" + png.string() + "'", out, prefix), 0)
        << out;
    Image img;
    ASSERT_TRUE(img.load(png)) << out;
    ASSERT_EQ(img.w, 720);
    const int tall = knight_height(img, layout.screen({-9, 0, -12}));
    EXPECT_GE(tall, 24) << "the knight is " << tall << " pixels tall";
}

// A copy of the content whose battle has a button that buys gold.
void add_gold_button(const fs::path& content) {
    fs::path scene = content / "scenes" / "GamePlay.json";
    nlohmann::json d = nlohmann::json::parse(displaytest::read_file(scene));
    for (auto& o : d["objects"])
        if (o["name"] == "Canvas")
            o["children"].push_back(nlohmann::json::parse(R"({"name": "Buy gold", "components": [
              {"type": "UiLayout", "anchorLow": [0, 0], "anchorHigh": [0, 0], "pivot": [0, 0], "offset": [20, 20], "size": [160, 60]},
              {"type": "UiImage", "color": [0.9, 0.7, 0.2, 1]},
              {"type": "UiButton", "click": [{"object": "Manager", "behaviour": "CharacterManager", "operation": "AddGold", "arg": 25}]}]})"));
    std::ofstream(scene) << d.dump(1);
}

int gold_in_last_dump(const fs::path& dump) {
    std::ifstream in(dump);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    if (last.empty()) return -1;
    nlohmann::json snapshot = nlohmann::json::parse(last);
    for (const auto& o : snapshot["objects"])
        if (o["name"] == "Manager")
            for (const auto& b : o["behaviours"])
                if (b["type"] == "CharacterManager") return b["gold"].get<int>();
    return -1;
}

TEST_F(GameRun, ScriptedPressOnAButtonReachesTheSameOperationInAWindowAsHeadless) {
    fs::copy(CS_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    add_gold_button(dir / "content");
    // One click by name, one tap at the button's centre through the input service.
    fs::path script = write("buy.json", R"({"scene": "GamePlay", "screen": [1280, 720], "steps": [
      {"at": 0.1, "click": "Buy gold"}, {"at": 0.4, "tap": [100, 50]}, {"at": 0.8, "dump": true}, {"at": 0.9, "quit": true}]})");
    int gold[2];
    for (bool headless : {true, false}) {
        fs::path dump = dir / (headless ? "headless.jsonl" : "window.jsonl");
        std::string out;
        ASSERT_EQ(run("--content '" + (dir / "content").string() + "' --script '" + script.string() + "' --dump '" +
                          dump.string() + "'",
                      headless, out),
                  0)
            << out;
        gold[headless] = gold_in_last_dump(dump);
        EXPECT_EQ(out.find("error line"), std::string::npos) << out;
    }
    EXPECT_EQ(gold[0], gold[1]);
    // The first level's purse at start-up, plus both purchases.
    const int start = test::level_start_gold(0);
    EXPECT_EQ(gold[1], start + 50);
}

}  // namespace
}  // namespace cs
