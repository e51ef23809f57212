/*
 * Drives the enemy spawner frame by frame in a small world and checks when units appear, at which
 * position and how many. The fixture sets up the positions and a disabled spawner; a test enables
 * it and steps the world through a recorder, which turns the children of "Enemies" into times and
 * position indexes. Wave timing runs on game time while the recorder stops on real time, so a
 * paused stretch still ends. The content test loads scenes from text without the fixture, and the
 * last test covers the self-removing effect and the spinning decoration under the same pause
 * rules.
 */
#include "support/battle_fixture.h"
#include "game/battle/delete_particles.h"
#include "game/battle/simple_rotation.h"

namespace cs::test {
namespace {

class EnemySpawnerTest : public BattleTest {
protected:
    // Returns a spawner that is registered but still disabled, so a test can change more fields
    // before enabling it. The object is created inert and activated only once its fields are set,
    // and the positions are made first because the spawner has already collected all three before
    // it is enabled.
    EnemySpawner* spawner(int count, int extra, int start_wait, float spawn_wait, int wave_wait, bool random) {
        for (int i = 0; i < 3; ++i) {
            SceneObject* p = world().create("spawn " + std::to_string(i));
            p->set_tag("Enemy spawn position");
            // The x spacing of 10 encodes the index: run() reads the position back from a unit's
            // x, so changing this spacing means changing the division there.
            p->set_position({static_cast<float>(i) * 10.0f, 0, 0});
        }
        SceneObject* o = world().create_inert("EnemyManager");
        auto* s = o->add_component<EnemySpawner>();
        s->enemies = {marker_template("Orc", "Enemy"), marker_template("Brute", "Enemy")};
        s->startEnemyCount = count;
        s->extraEnemiesPerWave = extra;
        s->startWait = start_wait;
        s->spawnWait = spawn_wait;
        s->waveWait = wave_wait;
        s->randomSpawnPositions = random;
        s->set_enabled(false);  // the level set-up enables it
        world().activate_new(*o);
        return s;
    }
    struct Spawn {
        double at;
        int position;
    };
    // Runs `seconds` in frames of dt and records every unit that appears below "Enemies".
    std::vector<Spawn> run(double seconds, float dt = 0.05f) {
        std::vector<Spawn> out;
        // Starts at 0 on each call, so units left from an earlier run would be reported again.
        // Counting by index also relies on new children being added at the end and on none leaving
        // during the run.
        size_t seen = 0;
        SceneObject* parent = world().find("Enemies").get();
        // Real time: game time stands still while paused.
        double start = world().time().real;
        double game_start = world().time().time;
        // The small margin keeps rounding in the summed frame times from adding one frame too
        // many.
        while (world().time().real - start < seconds - 1e-6) {
            world().step(dt);
            const auto& kids = parent->children();
            // Several units may appear in one frame and then share its time. The half added before
            // the cut to int rounds to the nearest index: x = 20 gives 2.5, so position 2.
            for (; seen < kids.size(); ++seen)
                out.push_back({world().time().time - game_start, int(kids[seen]->position().x / 10 + 0.5f)});
        }
        return out;
    }
};

TEST_F(EnemySpawnerTest, WavesGrowAndTakeTurnsAtTheSpawnPositions) {
    EnemySpawner* s = spawner(3, 2, 5, 1, 10, false);
    EXPECT_EQ(EnemySpawner::Instance.get(), s) << "registered on creation";
    EXPECT_EQ(s->spawnObjects.size(), 3u);
    EXPECT_TRUE(run(2).empty()) << "nothing while disabled";
    s->set_enabled(true);
    // Waves hold 3, 5 and 7 units. A spawnWait follows the last unit of a wave too: the first ends
    // at 7, so the next starts at 7 + 1 + 10 = 18. The third ends at 39 and a fourth would start
    // at 50, outside these 48 s.
    auto spawns = run(48.0);
    // Start-up runs in the first frame after the enabling (0.05 s in); times count from there.
    std::vector<double> expected = {5, 6, 7, 18, 19, 20, 21, 22, 33, 34, 35, 36, 37, 38, 39};
    ASSERT_GE(spawns.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(spawns[i].at - 0.05, expected[i], 0.051) << "unit " << i;
        int wave = i < 3 ? 0 : i < 8 ? 1 : 2;
        EXPECT_EQ(spawns[i].position, wave % 3) << "unit " << i;
    }
    // The count grows by 2 after each wave, the third included: 3 + 3 * 2 = 9.
    EXPECT_EQ(s->startEnemyCount, 9) << "after three waves";
    EXPECT_EQ(world().find("Enemies")->children().front()->tag(), "Enemy");
}

// A result does not stop the waves, but from then on the field holds no more living enemies than
// the bound: a result panel left up gathers no crowd without end.
TEST_F(EnemySpawnerTest, OnceTheBattleIsDecidedTheFieldHoldsAtMostItsBound) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        fresh();
        EnemySpawner* s = spawner(4, 1, 0, 0.5f, 1, false);
        s->mostEnemiesOnceDecided = 3;
        s->set_enabled(true);
        // Waves of 4 and 5 units fit in here: the first from 0 to 1.5 s, the second from 3 to 5 s.
        // That leaves far more than 3 on the field when the result falls.
        run(6);
        EXPECT_GE(s->spawned, 8) << "no bound while the battle runs";
        (won ? BattleFlags::victory : BattleFlags::gameOver) = true;
        const int before = s->spawned;
        run(10);
        EXPECT_EQ(s->spawned, before) << "the field is over the bound";
        // A copy, so that the loop does not depend on the parent's own child list while its units
        // are destroyed.
        const std::vector<SceneObject*> field = world().find("Enemies")->children();
        for (SceneObject* e : field) world().destroy(e);
        run(30);
        EXPECT_EQ(s->spawned, before + 3) << "the waves still come, up to the bound";
        EXPECT_EQ(world().find("Enemies")->children().size(), 3u);
        // The flags are static and belong to no world, so they are cleared before the next case
        // runs its undecided stretch.
        BattleFlags::victory = BattleFlags::gameOver = false;
    }
}

TEST_F(EnemySpawnerTest, RandomPositionsNeverDrawTheLast) {
    EnemySpawner* s = spawner(40, 0, 0, 0, 0, true);
    s->set_enabled(true);
    auto spawns = run(3.0, 0.02f);
    ASSERT_GE(spawns.size(), 40u);
    EXPECT_EQ(spawns[0].position, 0);
    std::set<int> used;
    for (auto& sp : spawns) used.insert(sp.position);
    // With three positions, index 2 must never come up. At least 40 units make it practically
    // certain that both 0 and 1 do.
    EXPECT_EQ(used, (std::set<int>{0, 1}));
    // spawnWait 0: one unit a frame.
    EXPECT_NEAR(spawns[1].at - spawns[0].at, 0.02, 1e-4);
}

TEST_F(EnemySpawnerTest, PausedWavesWaitAndEmptyWavesStillTurn) {
    EnemySpawner* s = spawner(0, 1, 1, 1, 2, false);
    s->set_enabled(true);
    // Paused before the first frame, so start-up runs but the 1 s startWait makes no progress
    // during 10 s of real time.
    world().set_time_scale(0);
    EXPECT_TRUE(run(10).empty());
    world().set_time_scale(1);
    // The empty wave has no unit to wait after, so only the waveWait of 2 s separates it from the
    // next. A third wave would come at 3 + 1 + 2 = 6 s, past the end of this run.
    auto spawns = run(4.2);
    // Wave of 0 at 1 s (nothing), then a wave of 1 from the second position at 3 s.
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_NEAR(spawns[0].at, 3.05, 0.06);
    EXPECT_EQ(spawns[0].position, 1);
}

TEST(EnemySpawnerContent, WithoutTemplatesOrSpawnPositionsTheSceneDoesNotLoad) {
    register_game_types();
    // Each scene breaks one requirement only: the first has a position but an empty enemy list,
    // the second names a template but has no tagged object.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"objects": [{"name": "P", "tag": "Enemy spawn position"}, {"name": "E", "components": [{"type": "EnemySpawner",
           "enemies": [], "startEnemyCount": 1, "spawnWait": 1, "waveWait": 1, "startWait": 1, "extraEnemiesPerWave": 1,
           "randomSpawnPositions": false}]}]})", "no enemy templates"},
        {R"({"objects": [{"name": "E", "components": [{"type": "EnemySpawner",
           "enemies": ["T"], "startEnemyCount": 1, "spawnWait": 1, "waveWait": 1, "startWait": 1, "extraEnemiesPerWave": 1,
           "randomSpawnPositions": false}]}]})", "no object tagged \"Enemy spawn position\""},
    };
    for (auto& [scene, message] : cases) {
        // Cleared for each case, so the single line expected below comes from this load alone.
        Log::clear();
        World w;
        ContentLibrary lib("/nonexistent");
        // The second scene refers to "T", so the template must be known before the load; otherwise
        // the missing position would not be the only fault.
        ASSERT_TRUE(lib.add_template_text(w, "T", R"({"name": "T", "tag": "Enemy"})"));
        EXPECT_FALSE(lib.load_scene_text(w, scene, "scenes/S.json"));
        ASSERT_EQ(Log::lines().size(), 1u);
        EXPECT_NE(Log::lines()[0].text.find(message), std::string::npos) << Log::lines()[0].text;
        EXPECT_NE(Log::lines()[0].text.find("object \"E\""), std::string::npos);
    }
}

TEST_F(EnemySpawnerTest, AnEnemyListEmptiedAtRunTimeSpawnsNothingAndSaysSoOnce) {
    EnemySpawner* s = spawner(2, 0, 1, 0.5f, 1, false);
    s->set_enabled(true);
    // Copied before the clear so that the same templates can be put back later.
    std::vector<Template> kept = s->enemies;
    s->enemies.clear();
    EXPECT_TRUE(run(10).empty());
    // Several waves fall due in those 10 s, yet the message must appear once, not once per wave or
    // unit.
    EXPECT_EQ(Log::count("\"enemies\" is empty"), 1);
    s->enemies = kept;
    EXPECT_FALSE(run(3).empty()) << "spawning resumes once the list is filled again";
}

TEST_F(EnemySpawnerTest, EffectsRemoveThemselvesAndDecorationsSpin) {
    SceneObject* fx = world().create("fx");
    fx->add_component<DeleteParticles>();  // the default lifetime: 1 s
    SceneObject* spin = world().create("spin");
    spin->add_component<SimpleRotation>()->speed = 90;
    // The object is destroyed during the test, after which the raw pointer must not be used; the
    // reference can still be asked whether it exists.
    ObjectRef f = fx->ref();
    world().set_time_scale(0);
    // At 0.02 s a frame this is 3 s of real time, three times the lifetime, so a lifetime counted
    // in real time would fail here.
    frames(150);
    EXPECT_TRUE(f.exists()) << "held while paused";
    EXPECT_LT(angle_between(spin->rotation(), Quat::identity()), 1e-3f);
    world().set_time_scale(1);
    frames(48);  // start-ups ran in the first paused frame: 0.96 s of the 1 s
    EXPECT_TRUE(f.exists());
    frames(3);
    EXPECT_FALSE(f.exists());
    // About 1 s of game time has passed: -90 degrees about the up axis.
    float yaw = spin->euler().y;
    // 48 + 3 frames of 0.02 s give 1.02 s of turning. The angle is read back as a positive one:
    // 360 - 91.8 = 268.2.
    EXPECT_NEAR(yaw, 360 - 90 * 1.02f, 0.01f);
}

}  // namespace
}  // namespace cs::test
