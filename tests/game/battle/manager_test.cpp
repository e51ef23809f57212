// The battle manager on a small scene made in code: the mission table, defeat and victory in
// either order, the result sequence, the unlock rule, surrender, and the screen's buttons.

#include "game/battle/manager.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/battle_fixture.h"
#include "game/battle/battle_report.h"
#include "engine/platform/application.h"
#include "engine/platform/key_value_store.h"
#include "engine/ui/gui.h"
#include "game/levels/preferences.h"
#include "support/temp_dir.h"

namespace cs::test {
namespace {

// Holds a battle scene with one castle piece a side and the manager already started. The pointers
// lead into the current world, so after a rebuild only the members are valid, not copies taken
// earlier.
class ManagerTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Set before build(), so that preferences touched while the manager starts already go to
        // the test's own directory.
        KeyValueStore::set_device_directory(dir.path());
        build();
    }
    void TearDown() override {
        BattleTest::TearDown();
        // The directory setting is static and outlives the fixture, so it must let go of this path
        // before the `dir` member is destroyed.
        KeyValueStore::set_device_directory({});
    }
    // Gives the object a UiLabel or a UiImage, never both; the strength texts need the first and
    // the bars the second.
    SceneObject* widget(const std::string& name, bool label = false, SceneObject* parent = nullptr) {
        SceneObject* o = world().create(name, parent);
        if (label) o->add_component<UiLabel>();
        else o->add_component<UiImage>();
        return o;
    }
    // The manager with everything it looks up, one piece of castle a side.
    void build(bool castle = true, int kills = 0, int seconds = 0) {
        world().service<Gui>();
        world().create("Character panel");
        world().create("Show/hide units")->add_component<UiLabel>();
        world().create("Show/hide minimap")->add_component<UiLabel>();
        widget("Player castle strength text", true);
        widget("Enemy castle strength text", true);
        widget("Player castle strength bar");
        widget("Enemy castle strength bar");
        // Both panels own a child with the same name, so tests reach it by path, as in "Victory
        // panel/Details".
        for (const char* p : {"Game over panel", "Victory panel"}) widget("Details", true, world().create(p));
        world().create("Next level button", world().find("Victory panel").get());
        widget("Mission text", true, world().create("Game panel"));
        world().create("Pause panel");
        minimap = world().create("Minimap");
        player = piece("Player keep", "Player Castle", {0, 0, -40}, 100);
        enemy = piece("Enemy keep", "Enemy Castle", {0, 0, 40}, 100);
        // Inert until all mission fields are set and everything the manager looks up exists;
        // activating it earlier would let it start with default targets.
        SceneObject* o = world().create_inert("Game manager");
        m = o->add_component<Manager>();
        m->destroyCastle = castle;
        m->killEnemies = kills;
        m->timeSeconds = seconds;
        m->fadespeed = 1;
        m->Minimap = minimap->ref();
        world().activate_new(*o);
        // Runs start-up before the test touches anything. It also moves the battle clock to 0.25
        // s, which is why a castle that falls right afterwards is won at 0.5 s, two frames in.
        frames(1, kDt);
    }
    // Replaces the whole scene within one test, for tables of cases. The storage directory is set
    // again after fresh() and before build(), in the same order as in SetUp.
    void rebuild(bool castle, int kills, int seconds) {
        fresh();
        KeyValueStore::set_device_directory(dir.path());
        build(castle, kills, seconds);
    }
    // Looks only at the object's own switch, so a hidden parent is not noticed. An unknown name
    // also gives false, so an expected false does not prove that the object exists.
    bool shown(const char* name) {
        for (SceneObject* o : world().objects())
            if (o->name() == name) return o->active_self();
        return false;
    }

    static constexpr float kDt = 0.25f;  // exact in binary: whole seconds are hit exactly
    cs::testing::TempDir dir;
    Manager* m = nullptr;
    Castle* player = nullptr;
    Castle* enemy = nullptr;
    SceneObject* minimap = nullptr;
};

TEST_F(ManagerTest, TheMissionIsWonWhenEveryActiveTargetIsMet) {
    struct Case {
        const char* what;
        bool castle;
        int kills, seconds;
        float enemy_lives;   // the enemy castle's piece from the start
        int kills_at_30;     // enemiesKilled from 30 s on
        float won_after;     // battle time of the first winning frame; < 0: never in 90 s
    };
    // In the case with both targets the tenth kill at 30 s is not enough; the win waits for the
    // time target at 60.25 s. The last case has a fallen castle and 20 kills but no active target,
    // and must not count as won.
    const Case cases[] = {
        {"castle falls", true, 0, 0, 0, 0, 2 * kDt},  // the first frame after the piece fell
        {"castle stands", true, 0, 0, 100, 50, -1},
        {"kills 10, tenth kill", false, 10, 0, 100, 10, 30},
        {"kills 10, only nine", false, 10, 0, 100, 9, -1},
        {"kills 10 and time 60", false, 10, 60, 100, 10, 60 + kDt},
        {"kills 10 and time 60, nine kills", false, 10, 60, 100, 9, -1},
        {"time 60 alone", false, 0, 60, 100, 0, 60 + kDt},
        {"no mission at all", false, 0, 0, 0, 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rebuild(c.castle, c.kills, c.seconds);
        EXPECT_EQ(world().find("Game panel/Mission text")->get_component<UiLabel>()->text, m->mission_text());
        enemy->lives = c.enemy_lives;
        // The same -1 as in the table's "never" rows, so one comparison covers won and unwon
        // cases.
        float won_at = -1;
        // Runs on the manager's own clock and goes on after a win, so that clock must keep
        // counting once the battle is decided or the loop would not end.
        while (m->time < 90) {
            // Two kills may land in one frame: the count jumps.
            if (m->time + kDt >= 30) Manager::enemiesKilled = c.kills_at_30;
            world().step(kDt);
            if (Manager::victory && won_at < 0) won_at = m->time;
            // Comparing floats for equality works because 60 is an exact multiple of the 0.25 s
            // frame. Without such a frame this check would be skipped silently.
            if (c.seconds == 60 && m->time == 60.0f) {
                EXPECT_FALSE(Manager::victory) << "exactly 60 s is not more than 60";
            }
        }
        EXPECT_FLOAT_EQ(won_at, c.won_after);
        EXPECT_EQ(m->VictoryCall, c.won_after > 0);
        EXPECT_EQ(shown("Victory panel"), c.won_after > 0);
    }
}

// The win is known in the frame after the castle falls, while the panel and the unlock come
// together 2 s later. Levels are stored from 0, so stored level 3 is shown as "Level 4" and
// unlocks up to 5.
TEST_F(ManagerTest, TheVictorySequenceFadesShowsThePanelUnlocksAndThenAsksForAds) {
    Preferences::Instance().Level(3);
    Preferences::Instance().LevelUnlock(4);
    enemy->lives = 0;
    frames(1, kDt);
    EXPECT_TRUE(Manager::victory);
    EXPECT_FALSE(shown("Victory panel"));
    // Eight frames have run since the fall, the first of which started the sequence, so 7 * 0.25 =
    // 1.75 s have passed. This pins the last frame before the panel.
    frames(7, kDt);  // 1.75 s
    EXPECT_FALSE(shown("Victory panel"));
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 4);
    frames(1, kDt);  // 2 s
    EXPECT_TRUE(shown("Victory panel"));
    EXPECT_FALSE(shown("Game over panel"));
    // Winning stored level 3 gives 3 + 2 = 5: one to count from 1, one for the next level.
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 5);
    EXPECT_TRUE(shown("Next level button")) << "no level table here: the button stays";
    EXPECT_NE(world().find("Victory panel/Details")->get_component<UiLabel>()->text.find("Level 4"), std::string::npos);
    // The panel stays; the in-battle panel comes back the next frame.
    frames(1, kDt);
    EXPECT_TRUE(shown("Game panel"));
}

TEST_F(ManagerTest, ADefeatAfterAWinRunsTheDefeatSequenceTooAndUnlocksOnce) {
    Preferences::Instance().Level(0);
    enemy->lives = 0;
    // Long enough for the 2 s victory sequence to finish, so the defeat below begins after the
    // unlock has been made.
    frames(12, kDt);  // 3 s: the victory panel is up
    ASSERT_TRUE(shown("Victory panel"));
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);
    player->lives = 0;
    frames(1, kDt);
    EXPECT_TRUE(Manager::gameOver);
    EXPECT_TRUE(m->Defeatedcall);
    frames(12, kDt);
    EXPECT_TRUE(shown("Game over panel"));
    // The defeat does not take the victory panel down, so both are up at once.
    EXPECT_TRUE(shown("Victory panel"));
    EXPECT_EQ(Preferences::Instance().LevelUnlock(), 2);
}

TEST_F(ManagerTest, AWinNeverLocksLevelsAgain) {
    // The result is the larger of the old value and level + 2. Level 1 with 5 unlocked gives 3, so
    // 5 stays; level 6 with 6 unlocked gives 8. The largest int must stay as it is, since adding 2
    // would overflow.
    struct Case {
        int level, unlocked_before, unlocked_after;
    };
    // A win on the highest unlocked level opens the next; a replayed early level changes nothing.
    const Case cases[] = {{3, 4, 5}, {1, 5, 5}, {0, 1, 2}, {6, 6, 8}, {2147483647, 3, 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        rebuild(true, 0, 0);
        Preferences::Instance().Level(c.level);
        // All cases share one directory, so both values are written anew. The third case puts 1
        // where the second left 5, so this setter has to accept a lower number; only the win keeps
        // the larger one.
        Preferences::Instance().LevelUnlock(c.unlocked_before);
        enemy->lives = 0;
        frames(12, kDt);
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), c.unlocked_after);
        // Saved at once: a restart reads the same.
        Preferences::drop_instance();
        // With the old instance dropped, the next access has to read from storage; the directory
        // must be set before that access.
        KeyValueStore::set_device_directory(dir.path());
        EXPECT_EQ(Preferences::Instance().LevelUnlock(), c.unlocked_after);
    }
}

TEST_F(ManagerTest, SurrenderStopsTheGameAndTheDefeatPanelStillAppears) {
    frames(4, kDt);
    // Surrender sets the time scale to 0, so the defeat sequence has to count real time; on game
    // time its panel would never appear.
    m->surrender();
    EXPECT_EQ(world().time_scale(), 0);
    EXPECT_TRUE(Manager::gameOver);
    // Taken after the surrender. Exact equality below is right because frames at scale 0 add
    // nothing.
    const double game_time = world().time().time;
    frames(12, kDt);  // 3 s of real time
    EXPECT_EQ(world().time().time, game_time) << "game time stands still";
    EXPECT_TRUE(shown("Game over panel"));
    EXPECT_FALSE(Manager::victory);
}

TEST_F(ManagerTest, StrengthsAreShownAsWholeNumbersAndBars) {
    // The texts cut the fraction off, so 12.9 gives "12" and 0.4 gives "0" though the castle still
    // stands. The bar keeps the fraction: 12.9 of the starting 100 is 0.129.
    player->lives = 12.9f;
    enemy->lives = 0.4f;
    frames(1, kDt);
    EXPECT_EQ(world().find("Player castle strength text")->get_component<UiLabel>()->text, "12");
    EXPECT_EQ(world().find("Enemy castle strength text")->get_component<UiLabel>()->text, "0");
    EXPECT_FLOAT_EQ(world().find("Player castle strength bar")->get_component<UiImage>()->fill_amount, 0.129f);
}

// The run's closing summary names each castle's strength twice (the battle's line and the
// report's): one value, rounded as the battle screen rounds it, even when a blow falls between the
// manager's frame and the summary.
TEST_F(ManagerTest, TheRunSummaryGivesEachCastleOneValue) {
    auto* report = world().create("Battle report")->add_component<BattleReport>();
    player->lives = 2084.6f;
    enemy->lives = 0.4f;
    frames(1, kDt);
    // The blow falls after the manager's last frame. A value remembered from that frame would
    // print 2084, and so would rounding 2083.7 to the nearest; only the current value with its
    // fraction cut gives 2083.
    player->lives = 2083.7f;
    std::vector<std::string> lines;
    // Both summaries go into one list, with no frame in between, so they describe the same moment.
    m->summarize(lines);
    report->summarize(lines);
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    std::smatch battle, own, other;
    // The battle's line holds both castles, the player's first; the report has one line for each.
    // Asserted, since the groups read below exist only after a match.
    ASSERT_TRUE(std::regex_search(all, battle, std::regex("castles (\\S+) : (\\S+)\\n"))) << all;
    ASSERT_TRUE(std::regex_search(all, own, std::regex("player castle: strength (\\S+),"))) << all;
    ASSERT_TRUE(std::regex_search(all, other, std::regex("enemy castle: strength (\\S+),"))) << all;
    EXPECT_EQ(battle[1], "2083") << all;
    EXPECT_EQ(own[1], "2083") << all;
    EXPECT_EQ(battle[2], "0") << all;
    EXPECT_EQ(other[1], "0") << all;
}

TEST_F(ManagerTest, UnitButtonsAndMinimapToggleWithTheirLabels) {
    // The label shows what the next press does: "+" while the units are hidden, "-" while they are
    // shown.
    m->showHideUnits();
    EXPECT_FALSE(shown("Character panel"));
    EXPECT_EQ(world().find("Show/hide units")->get_component<UiLabel>()->text, "+");
    m->showHideUnits();
    EXPECT_TRUE(shown("Character panel"));
    EXPECT_EQ(world().find("Show/hide units")->get_component<UiLabel>()->text, "-");

    // The minimap and its frame appear only once asked for, and go while a result panel is up.
    frames(1, kDt);
    EXPECT_FALSE(minimap->active_self());
    EXPECT_TRUE(world().service<Gui>().commands().empty());
    m->showHideMinimap();
    frames(1, kDt);
    EXPECT_TRUE(minimap->active_self());
    // The frame is the only thing drawn through Gui here, so one command means a visible minimap
    // and none a hidden one.
    ASSERT_EQ(world().service<Gui>().commands().size(), 1u);
    Rect r = world().service<Gui>().commands()[0].rect;
    // The place is a share of the screen, here 1280 by 720, so the corner lies at 1017.6 and
    // 496.8.
    EXPECT_FLOAT_EQ(r.x, 0.795f * 1280);
    EXPECT_FLOAT_EQ(r.y, 0.69f * 720);
    EXPECT_EQ(world().find("Show/hide minimap")->get_component<UiLabel>()->text, "-");
    enemy->lives = 0;
    // 2.5 s, enough to pass the 2 s after which the result panel appears and the minimap has to
    // go.
    frames(10, kDt);
    EXPECT_FALSE(minimap->active_self());
    EXPECT_TRUE(world().service<Gui>().commands().empty());
}

TEST_F(ManagerTest, TheMissionIsWordedForEachKind) {
    struct Case {
        bool castle;
        int kills, seconds;
        const char* text;
    };
    // A castle target is never put into words: alone it gives an empty text, and in the last row
    // only the other two are listed, each with a dash.
    const Case cases[] = {{true, 0, 0, ""},
                          {false, 10, 0, "Kill 10 enemies."},
                          {false, 0, 60, "Battle at least 60 seconds."},
                          {true, 10, 60, "- Kill 10 enemies. \n- Battle at least 60 seconds."}};
    for (const Case& c : cases) {
        // The text is worked out from the fields at each call, so changing them is enough and no
        // rebuild is needed.
        m->destroyCastle = c.castle;
        m->killEnemies = c.kills;
        m->timeSeconds = c.seconds;
        EXPECT_EQ(m->mission_text(), c.text);
    }
}

TEST_F(ManagerTest, PauseKeepsTheBattleGoingAndResumeSetsFullSpeed) {
    // Pause only brings up its panel; the time scale stays 1 and the battle runs on for the next
    // second.
    m->Pause();
    frames(4, kDt);
    EXPECT_TRUE(shown("Pause panel"));
    EXPECT_EQ(world().time_scale(), 1);
    // A scale other than 1 shows that Resume sets full speed itself rather than leaving the scale
    // as it finds it.
    world().set_time_scale(0.5f);
    m->Resume();
    EXPECT_EQ(world().time_scale(), 1);
    // The panel is given 2 s to go; the test does not ask for it to vanish at once.
    frames(8, kDt);
    EXPECT_FALSE(shown("Pause panel"));
}

TEST_F(ManagerTest, NextLevelStoresTheFollowingLevelAndReplayKeepsIt) {
    Preferences::Instance().Level(3);
    // Called first, so that NextLevel still starts from 3 and its result of 4 shows a single step.
    m->Replay();
    EXPECT_EQ(Preferences::Instance().Level(), 3);
    m->NextLevel();
    EXPECT_EQ(Preferences::Instance().Level(), 4);
}

}  // namespace
}  // namespace cs::test
