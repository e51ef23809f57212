// The balance check: every level of the content's level table played headless twice, once with
// nobody deploying and once by a simple scripted player, and a table of the outcomes.
//
//   castle-balance [--content DIR] [--levels FIRST-LAST] [--seed N] [--seeds K] [--minutes M]
//                  [--markdown]
//
// With --seeds K the scripted player also plays each level with K seeds in all (the seed given
// and the next ones), and the table says how many of them it won: a level it wins only
// sometimes is a close one for it.
// Each play runs in a program run of its own, so a row does not depend on the levels played
// before it (`--levels 18` gives the row of level 18 in the whole table).
// The scripted player buys the dearest unit it can afford whenever its gold allows and deploys
// it in front of its castle (through the pointer, as a player would), and drops the bomb on the
// enemy nearest its castle whenever the bomb is loaded.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/key_value_store.h"
#include "engine/view/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_events.h"
#include "game/battle/battle_report.h"
#include "game/battle/character_manager.h"
#include "game/battle/manager.h"
#include "game/controls/mobile.h"
#include "game/game_types.h"
#include "game/levels/level_manager.h"
#include "game/levels/preferences.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 0.05f;
constexpr double kDecideEvery = 0.5;  // the scripted player looks at its gold this often

struct Outcome {
    std::string result;  // "won", "lost" or "undecided"
    float seconds = 0;
    int kills = 0;
    int bought = 0;
    float player_left = 0;  // share of the player's castle strength left at the end
    float enemy_left = 0;
};

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(World& world) : world_(world) {}

    void before_frame() {
        Input& input = world_.service<Input>();
        if (pressed_) {
            input.release(PointerButton::primary, at_);
            pressed_ = false;
            return;
        }
        if (world_.time().time < next_) return;
        next_ = world_.time().time + kDecideEvery;
        CharacterManager* cm = CharacterManager::Instance.get();
        CameraView* cam = CameraView::main(world_);
        if (!cm || !cam) return;
        if (cm->isPlacingBomb || cm->bombProgress >= 1) {
            if (!cm->isPlacingBomb) cm->placeBomb();
            if (const SceneObject* target = nearest_enemy()) press(*cam, target->position());
            return;
        }
        int pick = -1;
        for (size_t i = 0; i < cm->troops.size(); ++i)
            if (cm->troops[i].troopCosts <= cm->gold &&
                (pick < 0 || cm->troops[i].troopCosts > cm->troops[static_cast<size_t>(pick)].troopCosts))
                pick = static_cast<int>(i);
        if (pick < 0) return;
        cm->selectUnit(pick);
        Mobile::deployMode = true;
        // In front of the castle, spread across the field.
        float x = -12.0f + static_cast<float>(spot_++ % 7) * 4.0f;
        press(*cam, {x, 0, -30});
    }

private:
    const SceneObject* nearest_enemy() const {
        const SceneObject* best = nullptr;
        float best_z = std::numeric_limits<float>::infinity();
        for (const ObjectRef& e : world_.find_all_with_tag("Enemy"))
            if (e->position().z < best_z) {
                best_z = e->position().z;
                best = e.get();
            }
        return best;
    }
    void press(const CameraView& cam, Vec3 where) {
        Vec3 s = cam.world_to_screen(where);
        at_ = {s.x, s.y};
        world_.service<Input>().press(PointerButton::primary, at_);
        pressed_ = true;
    }

    World& world_;
    double next_ = 0;
    bool pressed_ = false;
    Vec2 at_;
    int spot_ = 0;
};

Outcome play(const fs::path& content_dir, const fs::path& data_dir, int level, bool scripted, uint64_t seed,
             double minutes) {
    reset_game_state();
    ContentLibrary content(content_dir);
    Outcome out;
    if (!content.open()) {
        out.result = "no content";
        return out;
    }
    World world(seed);
    world.set_scene_source(&content);
    world.set_screen_size({1280, 720});
    world.service<Input>();
    world.service<UiEvents>();
    world.service<Gui>();
    install_renderer(world, std::make_unique<NullRenderer>(world));
    world.service<Application>().configure({data_dir.string(), true, {}});
    Preferences::Instance().Tutorial(1);
    Preferences::Instance().Level(level);
    if (!world.load_scene_now("GamePlay")) {
        out.result = "no battle scene";
        return out;
    }
    ScriptedPlayer player(world);
    const double limit = minutes * 60;
    while (world.time().time < limit && !Manager::victory && !Manager::gameOver) {
        if (scripted) player.before_frame();
        world.step(kFrame);
    }
    const Manager* m = world.find_first<Manager>();
    out.result = Manager::victory ? "won" : Manager::gameOver ? "lost" : "undecided";
    out.seconds = m ? (m->decidedAt >= 0 ? m->decidedAt : m->time) : 0;
    out.kills = Manager::enemiesKilled;
    if (const CharacterManager* cm = CharacterManager::Instance.get()) out.bought = cm->deployed;
    if (m) {
        out.player_left = m->playerCastleStrengthStart > 0 ? m->playerCastleStrength / m->playerCastleStrengthStart : 0;
        out.enemy_left = m->enemyCastleStrengthStart > 0 ? m->enemyCastleStrength / m->enemyCastleStrengthStart : 0;
    }
    return out;
}

// A play in a program run of its own (this program started again with --play-one), which starts
// from a fresh process whatever was played before: each row of the table is then what a run of
// that one level gives.
Outcome play_apart(const fs::path& content_dir, const fs::path&, int level, bool scripted, uint64_t seed,
                   double minutes) {
    Outcome out;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);  // read here: the shell has its own
    char command[4096];
    std::snprintf(command, sizeof command, "'%s' --content '%s' --minutes %.17g --play-one %d,%d,%llu",
                  self.string().c_str(), content_dir.string().c_str(), minutes, level, scripted ? 1 : 0, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    FILE* p = ::popen(command, "r");
    if (!p) {
        out.result = "failed";
        return out;
    }
    char result[32] = {};
    const int got = std::fscanf(p, "%31s %f %d %d %f %f", result, &out.seconds, &out.kills, &out.bought, &out.player_left,
                                &out.enemy_left);
    const int status = ::pclose(p);
    out.result = got == 6 && status == 0 ? result : "failed";
    return out;
}

std::string clock(float s) {
    int t = static_cast<int>(s);
    return std::to_string(t / 60) + ":" + (t % 60 < 10 ? "0" : "") + std::to_string(t % 60);
}

}  // namespace
}  // namespace cs

int main(int argc, char** argv) {
    using namespace cs;
    CLI::App app{"Plays every level headless, passive and scripted, and prints the outcomes"};
    std::string content = CS_CONTENT_DIR;
    std::string levels;
    uint64_t seed = 1;
    double minutes = 15;
    int seeds = 1;
    bool markdown = false;
    app.add_option("--content", content, "Content folder");
    app.add_option("--levels", levels, "Levels to play, 1-based: N or FIRST-LAST (default: all)");
    app.add_option("--seed", seed, "Seed of the random source");
    app.add_option("--seeds", seeds, "Seeds the scripted player plays each level with")->check(CLI::Range(1, 20));
    app.add_option("--minutes", minutes, "Longest battle, in minutes of game time");
    app.add_flag("--markdown", markdown, "Print the table as Markdown");
    std::string play_one;  // LEVEL,SCRIPTED,SEED: one play, its outcome on one line (the table's own use)
    app.add_option("--play-one", play_one)->group("");
    CLI11_PARSE(app, argc, argv);

    Log::set_echo(false, false);
    register_game_types();
    fs::path data = fs::temp_directory_path() / ("castle-balance-" + std::to_string(::getpid()));
    fs::create_directories(data);

    if (!play_one.empty()) {
        int level = 0, scripted = 0;
        unsigned long long one_seed = 0;
        if (std::sscanf(play_one.c_str(), "%d,%d,%llu", &level, &scripted, &one_seed) != 3) return 2;
        const Outcome o = play(content, data, level, scripted != 0, one_seed, minutes);
        std::printf("%s %.9g %d %d %.9g %.9g\n", o.result.c_str(), o.seconds, o.kills, o.bought, o.player_left, o.enemy_left);
        reset_game_state();
        KeyValueStore::set_device_directory({});
        fs::remove_all(data);
        return 0;
    }

    int first = 1, last = LevelManager::kLevelCount;
    if (!levels.empty()) {
        size_t dash = levels.find('-');
        try {
            first = std::stoi(levels.substr(0, dash));
            last = dash == std::string::npos ? first : std::stoi(levels.substr(dash + 1));
        } catch (...) {
            std::fprintf(stderr, "castle-balance: --levels takes N or FIRST-LAST\n");
            return 2;
        }
    }

    const std::string wins_head = seeds > 1 ? " | scripted wins" : "";
    if (markdown) {
        std::printf("| level | nobody deploys | scripted player | time | kills | units bought | castles left (player / enemy)%s |\n",
                    wins_head.c_str());
        std::printf("|---|---|---|---|---|---|---|%s\n", seeds > 1 ? "---|" : "");
    } else {
        std::printf("%-6s %-22s %-10s %-6s %-6s %-6s %-16s%s\n", "level", "nobody deploys", "scripted", "time", "kills",
                    "bought", "castles left", seeds > 1 ? " scripted wins" : "");
    }
    for (int level = first; level <= last; ++level) {
        Outcome passive = play_apart(content, data, level - 1, false, seed, minutes);
        Outcome scripted = play_apart(content, data, level - 1, true, seed, minutes);
        int wins = scripted.result == "won";
        for (int k = 1; k < seeds; ++k)
            wins += play_apart(content, data, level - 1, true, seed + static_cast<uint64_t>(k), minutes).result == "won";
        std::string p = passive.result + " at " + clock(passive.seconds);
        char left[64];
        std::snprintf(left, sizeof left, "%.0f%% / %.0f%%", 100 * scripted.player_left, 100 * scripted.enemy_left);
        std::string tally = seeds > 1 ? std::to_string(wins) + " of " + std::to_string(seeds) : "";
        if (markdown)
            std::printf("| %d | %s | %s | %s | %d | %d | %s%s%s |\n", level, p.c_str(), scripted.result.c_str(),
                        clock(scripted.seconds).c_str(), scripted.kills, scripted.bought, left, seeds > 1 ? " | " : "",
                        tally.c_str());
        else
            std::printf("%-6d %-22s %-10s %-6s %-6d %-6d %-16s %s\n", level, p.c_str(), scripted.result.c_str(),
                        clock(scripted.seconds).c_str(), scripted.kills, scripted.bought, left, tally.c_str());
        std::fflush(stdout);
    }
    reset_game_state();
    KeyValueStore::set_device_directory({});
    fs::remove_all(data);
    return 0;
}
