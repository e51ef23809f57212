// The balance check: every level of the content's level table played headless twice, once with
// nobody deploying and once by a simple scripted player, and a table of the outcomes.
//
//   castle-balance [--content DIR] [--levels FIRST-LAST] [--seed N] [--seeds K] [--minutes M]
//                  [--markdown]
//
// With --seeds K the scripted player also plays each level with K seeds in all (the seed given
// and the next ones), and the table says how many of them it won: a level it wins only
// sometimes is a close one for it.
// Each play runs in a child process of its own, so a row does not depend on the levels played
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

#include <sys/wait.h>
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

// A play in a child process of its own, which starts from the same state of memory whatever was
// played before: each row of the table is then what a run of that one level gives.
Outcome play_apart(const fs::path& content_dir, const fs::path& data_dir, int level, bool scripted, uint64_t seed,
                   double minutes) {
    struct Wire {
        char result[32];
        float seconds, player_left, enemy_left;
        int kills, bought;
    };
    int fds[2];
    if (::pipe(fds) != 0) return play(content_dir, data_dir, level, scripted, seed, minutes);
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return play(content_dir, data_dir, level, scripted, seed, minutes);
    }
    if (child == 0) {
        ::close(fds[0]);
        const Outcome o = play(content_dir, data_dir, level, scripted, seed, minutes);
        Wire w{};
        std::snprintf(w.result, sizeof w.result, "%s", o.result.c_str());
        w.seconds = o.seconds;
        w.player_left = o.player_left;
        w.enemy_left = o.enemy_left;
        w.kills = o.kills;
        w.bought = o.bought;
        const bool sent = ::write(fds[1], &w, sizeof w) == static_cast<ssize_t>(sizeof w);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    Wire w{};
    size_t got = 0;
    while (got < sizeof w) {
        const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&w) + got, sizeof w - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome out;
    if (got != sizeof w || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.result = "failed";
        return out;
    }
    out.result = std::string(w.result, strnlen(w.result, sizeof w.result));
    out.seconds = w.seconds;
    out.player_left = w.player_left;
    out.enemy_left = w.enemy_left;
    out.kills = w.kills;
    out.bought = w.bought;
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
    CLI11_PARSE(app, argc, argv);

    Log::set_echo(false, false);
    register_game_types();
    fs::path data = fs::temp_directory_path() / ("castle-balance-" + std::to_string(::getpid()));
    fs::create_directories(data);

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
