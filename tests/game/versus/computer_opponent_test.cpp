// The computer opponent on the real two-player scene, headless, over many seeds, at each of its
// strengths: against a side that does nothing it wins every time; against a scripted player that
// buys the cheapest unit whenever it can, and against a sensible scripted player, its win rate is
// reported, and the sensible player beats the Easy and Normal computer on most seeds. No seed may
// crash or stall.
//
// CS_VERSUS_SEEDS sets the number of seeds (default 6); the table in the README was made with 40
// on the release build:
//   CS_VERSUS_SEEDS=40 build/release/tests/castle_tests --gtest_filter='ComputerOpponent.*'

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_services.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "game/battle/castle.h"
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

enum class Opponent { passive, cheapest, sensible };

const char* const kStrengths[] = {"Easy", "Normal", "Hard"};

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

// The sensible scripted player on the left side: every half second it drops a loaded bomb on
// two or more enemy units, then saves up for three units that answer the kind the other side
// fields most (knights with brutes, archers with knights, brutes with archers; knights while it
// fields nothing) and deploys them together in front of its castle, across from the enemy units
// nearest to it.
struct SensiblePlayer {
    double next = 0;

    static int type_of(const CharacterManagerMultiplayer& cm, const std::string& kind) {
        for (size_t i = 0; i < cm.troops.size(); ++i)
            if (const SceneObject* o = cm.troops[i].deployableTroops.get())
                if (auto* u = o->get_component_in_children<CharacterMultiplayer>(); u && u->unitType == kind)
                    return static_cast<int>(i);
        return 0;
    }

    void play(World& w, CharacterManagerMultiplayer& cm) {
        if (w.time().time < next) return;
        next = w.time().time + 0.5;
        const float side = cm.object().position().x < 0 ? -1.0f : 1.0f;
        std::vector<ObjectRef> enemies = w.find_all_with_tag(cm.enemyUnitTag());
        if (cm.bombReady()) {
            int best = 0;
            Vec3 at;
            for (const ObjectRef& e : enemies) {
                int n = 0;
                for (const ObjectRef& o : enemies) n += distance(o->position(), e->position()) <= cm.BombRange * 0.5f;
                if (n > best) best = n, at = e->position();
            }
            if (best >= 2) cm.bombAt(at);
        }
        std::map<std::string, int> faced;
        const SceneObject* nearest = nullptr;
        for (const ObjectRef& e : enemies) {
            if (auto* c = e->get_component<CharacterMultiplayer>()) ++faced[c->unitType];
            if (!nearest || e->position().x * side < nearest->position().x * side) nearest = e.get();
        }
        std::string most = "archer";
        int count = 0;
        for (const auto& [kind, n] : faced)
            if (n > count) most = kind, count = n;
        const std::map<std::string, std::string> answer = {{"knight", "brute"}, {"archer", "knight"}, {"brute", "archer"}};
        const int type = type_of(cm, answer.at(most));
        const int cost = cm.troops[static_cast<size_t>(type)].troopCosts;
        if (cm.gold < static_cast<float>(3 * cost)) return;
        const float z = nearest ? std::clamp(nearest->position().z, -15.0f, 15.0f) : 0.0f;
        for (int m = 0; m < 3; ++m) {
            cm.selectUnit(type);
            cm.deployAt({side * 22, 0, z + 2.5f * static_cast<float>(m - 1)});
        }
    }
};

Outcome play(uint64_t seed, Opponent opponent, const std::string& strength) {
    reset_game_state();
    VersusMatch::opponent = "computer";
    VersusMatch::strength = strength;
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
    SensiblePlayer sensible;
    while (w.time().time < kLimit && !GameManagerMultiplayer::battleEnded) {
        if (opponent == Opponent::cheapest && player->started()) play_cheapest(w, *player);
        if (opponent == Opponent::sensible && player->started()) sensible.play(w, *player);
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

void print_row(const std::string& opponent, const char* strength, int battles, int wins, double seconds, int bombs) {
    std::printf("| %s | %s | %d | %d | %.0f%% | %.0f s | %.1f |\n", opponent.c_str(), strength, battles, wins,
                100.0 * wins / battles, seconds / battles, static_cast<double>(bombs) / battles);
}

struct Tally {
    int battles = 0, wins = 0, bombs = 0, undecided = 0;
    double seconds = 0;
};

Tally play_seeds(Opponent opponent, const char* strength, uint64_t first_seed) {
    Tally t;
    for (int s = 1; s <= seeds(); ++s) {
        const uint64_t seed = first_seed + static_cast<uint64_t>(s);
        Outcome o = play(seed, opponent, strength);
        // Two sides that both defend well can hold each other off: against the sensible player an
        // undecided battle is counted, not a stall.
        if (opponent == Opponent::sensible && !o.ended) ++t.undecided;
        else EXPECT_TRUE(o.ended) << strength << ", seed " << seed << " stalled for " << kLimit << " s";
        if (opponent == Opponent::passive) {
            EXPECT_TRUE(o.computer_won) << strength << ", seed " << seed;
            EXPECT_EQ(o.player_deployed, 0);
            EXPECT_GE(o.computer_deployed, 3) << strength << ", seed " << seed;
        } else {
            EXPECT_GT(o.player_deployed, 0);
        }
        ++t.battles;
        t.wins += o.computer_won;
        t.seconds += o.seconds;
        t.bombs += o.computer_bombs;
    }
    return t;
}

void print_header() {
    std::printf("| opponent of the computer | strength | battles | computer wins | win rate | mean length | bombs a battle |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
}

TEST(ComputerOpponent, BeatsASideThatDoesNothingOnEverySeedAtEveryStrength) {
    register_game_types();
    print_header();
    for (const char* strength : kStrengths) {
        Tally t = play_seeds(Opponent::passive, strength, 0);
        print_row("does nothing", strength, t.battles, t.wins, t.seconds, t.bombs);
    }
}

TEST(ComputerOpponent, AgainstTheCheapestUnitEveryTimeItsWinRateIsReported) {
    register_game_types();
    for (const char* strength : kStrengths) {
        Tally t = play_seeds(Opponent::cheapest, strength, 100);
        print_row("buys the cheapest unit whenever it can", strength, t.battles, t.wins, t.seconds, t.bombs);
        if (std::string(strength) == "Hard") {
            EXPECT_GT(t.wins, 0) << "the Hard computer should win some battles";
        }
    }
}

TEST(ComputerOpponent, ASensiblePlayerBeatsTheEasyAndNormalComputerOnMostSeeds) {
    register_game_types();
    for (const char* strength : kStrengths) {
        Tally t = play_seeds(Opponent::sensible, strength, 200);
        print_row("saves for groups of three that answer its units", strength, t.battles, t.wins, t.seconds, t.bombs);
        if (t.undecided) std::printf("(%s: %d of %d undecided after %.0f s)\n", strength, t.undecided, t.battles, kLimit);
        if (std::string(strength) != "Hard") {
            EXPECT_LT(2 * (t.wins + t.undecided), t.battles) << "the sensible player should beat the " << strength
                                                            << " computer on most seeds";
        }
    }
}

TEST(ComputerOpponent, PlaysAtTheStrengthTheMenuChoseElseTheScenes) {
    register_game_types();
    struct Case {
        std::string chosen, expect_playing;
        float think;
    };
    for (const Case& c : {Case{"", "Normal", 0}, Case{"easy", "Easy", 0}, Case{"Hard", "Hard", 0.5f},
                          Case{"Brutal", "Normal", 0}}) {
        reset_game_state();
        VersusMatch::opponent = "computer";
        VersusMatch::strength = c.chosen;
        ContentLibrary content(CS_CONTENT_DIR);
        ASSERT_TRUE(content.open());
        World w(1);
        w.set_scene_source(&content);
        make_engine_services(w);
        install_renderer(w, std::make_unique<NullRenderer>(w));
        ASSERT_TRUE(w.load_scene_now("Versus"));
        w.step(kStep);
        ComputerOpponent* ai = nullptr;
        for (ComputerOpponent* o : w.find_all<ComputerOpponent>())
            if (o->enabled()) ai = o;
        ASSERT_NE(ai, nullptr) << c.chosen;
        EXPECT_EQ(ai->playing, c.expect_playing) << c.chosen;
        if (c.think > 0) {
            EXPECT_FLOAT_EQ(ai->thinkInterval, c.think) << "Hard is the computer as it always played";
        }
        reset_game_state();
    }
}

}  // namespace
}  // namespace cs::test
