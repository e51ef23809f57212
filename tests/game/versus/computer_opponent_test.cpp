// The computer opponent on the real two-player scene, headless, over many seeds: against a side
// that does nothing it wins every time; against a scripted player that buys the cheapest unit
// whenever it can, its win rate is reported. No seed may crash or stall.
//
// CS_VERSUS_SEEDS sets the number of seeds (default 6); the table in the README was made with 40
// on the release build:
//   CS_VERSUS_SEEDS=40 build/release/tests/castle_tests --gtest_filter='ComputerOpponent.*'

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_services.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "game/game_types.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/computer_opponent.h"
#include "game/versus/game_manager_multiplayer.h"
#include "support/versus_fixture.h"

namespace cs::test {
namespace {

constexpr float kStep = 0.05f;
constexpr double kLimit = 900;  // seconds of game time: a battle not over by then has stalled

enum class Opponent { passive, cheapest };

struct Outcome {
    bool ended = false;
    bool computer_won = false;
    double seconds = 0;
    int computer_deployed = 0, player_deployed = 0, computer_bombs = 0;
};

int seeds() {
    const char* env = std::getenv("CS_VERSUS_SEEDS");
    int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : 6;
}

// The scripted player on the left side (Player 1): whenever it has the gold, it buys the
// cheapest unit type and deploys it in front of its castle, across the field at random.
void play_cheapest(World& w, CharacterManagerMultiplayer& cm) {
    int cheapest = 0;
    for (size_t i = 1; i < cm.troops.size(); ++i)
        if (cm.troops[i].troopCosts < cm.troops[static_cast<size_t>(cheapest)].troopCosts) cheapest = static_cast<int>(i);
    if (cm.gold < static_cast<float>(cm.troops[static_cast<size_t>(cheapest)].troopCosts)) return;
    cm.selectUnit(cheapest);
    const float side = cm.object().position().x < 0 ? -1.0f : 1.0f;
    cm.deployAt({side * 22, 0, w.random().range(-15.0f, 15.0f)});
}

Outcome play(uint64_t seed, Opponent opponent) {
    reset_game_state();
    VersusMatch::opponent = "computer";
    ContentLibrary content(CS_CONTENT_DIR);
    EXPECT_TRUE(content.open());
    World w(seed);
    w.set_scene_source(&content);
    make_engine_services(w);
    install_renderer(w, std::make_unique<NullRenderer>(w));
    EXPECT_TRUE(w.load_scene_now("Versus"));

    CharacterManagerMultiplayer* player = nullptr;
    CharacterManagerMultiplayer* computer = nullptr;
    for (CharacterManagerMultiplayer* cm : w.find_all<CharacterManagerMultiplayer>())
        (cm->host ? player : computer) = cm;
    EXPECT_TRUE(player && computer);
    Outcome out;
    if (!player || !computer) return out;
    while (w.time().time < kLimit && !GameManagerMultiplayer::battleEnded) {
        if (opponent == Opponent::cheapest && player->started()) play_cheapest(w, *player);
        w.step(kStep);
    }
    out.ended = GameManagerMultiplayer::battleEnded;
    out.seconds = w.time().time;
    out.computer_won = out.ended && castle_strength(w, "Player 1 castle") <= 0 && castle_strength(w, "Player 2 castle") > 0;
    out.computer_deployed = computer->deployed;
    out.player_deployed = player->deployed;
    if (auto* ai = computer->object().get_component<ComputerOpponent>()) out.computer_bombs = ai->bombsDropped;
    reset_game_state();
    return out;
}

void print_row(const char* opponent, int battles, int wins, double seconds, int bombs) {
    std::printf("| %s | %d | %d | %.0f%% | %.0f s | %.1f |\n", opponent, battles, wins, 100.0 * wins / battles,
                seconds / battles, static_cast<double>(bombs) / battles);
}

TEST(ComputerOpponent, BeatsASideThatDoesNothingOnEverySeed) {
    register_game_types();
    int wins = 0, bombs = 0, n = seeds();
    double seconds = 0;
    for (int s = 1; s <= n; ++s) {
        Outcome o = play(static_cast<uint64_t>(s), Opponent::passive);
        EXPECT_TRUE(o.ended) << "seed " << s << " stalled";
        EXPECT_TRUE(o.computer_won) << "seed " << s;
        EXPECT_EQ(o.player_deployed, 0);
        EXPECT_GE(o.computer_deployed, 3) << "seed " << s;
        wins += o.computer_won;
        seconds += o.seconds;
        bombs += o.computer_bombs;
    }
    std::printf("| opponent of the computer | battles | computer wins | win rate | mean length | bombs a battle |\n");
    std::printf("|---|---|---|---|---|---|\n");
    print_row("does nothing", n, wins, seconds, bombs);
}

TEST(ComputerOpponent, AgainstTheCheapestUnitEveryTimeItsWinRateIsReported) {
    register_game_types();
    int wins = 0, n = seeds();
    double seconds = 0;
    int bombs = 0;
    for (int s = 1; s <= n; ++s) {
        Outcome o = play(static_cast<uint64_t>(100 + s), Opponent::cheapest);
        EXPECT_TRUE(o.ended) << "seed " << 100 + s << " stalled for " << kLimit << " s";
        EXPECT_GT(o.player_deployed, 0);
        wins += o.computer_won;
        seconds += o.seconds;
        bombs += o.computer_bombs;
    }
    print_row("buys the cheapest unit whenever it can", n, wins, seconds, bombs);
    EXPECT_GT(wins, 0) << "the computer should win some battles against the cheapest-unit player";
}

}  // namespace
}  // namespace cs::test
