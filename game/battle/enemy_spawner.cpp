/*
 * Sends enemy units into the battle in endless waves. awake collects the spawn positions and
 * creates a common parent, and start launches the SpawnWaves routine, which then runs by itself.
 * The routine waits between units and between waves, enlarges the wave each round and publishes
 * nextWaveAt for anyone showing a countdown. Once the battle is decided, field_full can hold back
 * the next unit.
 */
#include "game/battle/enemy_spawner.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/battle/character.h"
#include "game/shared/battle_state.h"

namespace cs {

Ref<EnemySpawner> EnemySpawner::Instance;

std::string EnemySpawner::validate() const {
    if (mostEnemiesOnceDecided < 0) return "mostEnemiesOnceDecided must not be negative";
    if (enemies.empty()) return "no enemy templates in \"enemies\"";
    for (const Template& t : enemies)
        if (!t) return "an entry of \"enemies\" is empty";
    // A template is not placed in a scene yet, so spawn positions are demanded only of real
    // objects.
    if (!object().is_template() && world().find_all_with_tag("Enemy spawn position").empty())
        return "no object tagged \"Enemy spawn position\" in the scene";
    if (!spawnObjects.empty() &&
        (currentSpawnPosition < 0 || currentSpawnPosition >= static_cast<int>(spawnObjects.size())))
        return fmt::format("currentSpawnPosition {} is not one of the {} spawn positions", currentSpawnPosition,
                           spawnObjects.size());
    return {};
}

// Counts nothing while the battle is undecided or no bound is set. An enemy without a Character
// counts as living, one with no lives left does not: with a bound of 20, 19 living enemies let one
// more in and 20 hold it back.
bool EnemySpawner::field_full() const {
    if (mostEnemiesOnceDecided <= 0 || !(BattleFlags::victory || BattleFlags::gameOver)) return false;
    int living = 0;
    for (const ObjectRef& o : world().find_all_with_tag("Enemy"))
        if (auto* c = o->get_component<Character>(); !c || c->lives > 0) ++living;
    return living >= mostEnemiesOnceDecided;
}

void EnemySpawner::awake() {
    Instance = Ref<EnemySpawner>(object_ref(), this);
    enemyParent = world().create("Enemies")->ref();
    spawnObjects = world().find_all_with_tag("Enemy spawn position");
}

void EnemySpawner::start() {
    currentSpawnPosition = 0;
    // SpawnWaves indexes spawnObjects without testing for an empty list, so it must not be started
    // without positions.
    if (spawnObjects.empty()) {
        // The scene is expected to provide spawn positions; without them no wave can come.
        Log::errorf("{}: no object tagged \"Enemy spawn position\"; no enemy waves", object().path());
        return;
    }
    start_routine(SpawnWaves());
}

Routine EnemySpawner::SpawnWaves() {
    // Set before the wait, so the countdown can be read during it: at 10 s with a startWait of 5
    // it holds 15.
    nextWaveAt = static_cast<float>(world().time().time) + static_cast<float>(startWait);
    co_await wait(startWait);
    for (;;) {
        ++wavesStarted;
        nextWaveAt = -1;
        for (int i = 0; i < startEnemyCount; ++i) {
            if (enemies.empty()) {
                // Emptied at run time: nothing to pick from, said once until the list fills again.
                if (!reportedEmpty) Log::errorf("{}: \"enemies\" is empty; no enemy is spawned", object().path());
                reportedEmpty = true;
                co_await wait(spawnWait);
                // This still advances i, so an empty list uses up places in the wave: a wave of 5
                // passes after five waits. The wait also keeps the loop from spinning.
                continue;
            }
            reportedEmpty = false;
            while (field_full()) co_await wait(spawnWait > 0 ? spawnWait : 0.5f);
            const auto pick = static_cast<size_t>(world().random().range(0, static_cast<int>(enemies.size())));
            SceneObject* at = spawnObjects[static_cast<size_t>(currentSpawnPosition)].get();
            if (at && enemies[pick]) {
                SceneObject* unit = world().spawn(enemies[pick].object, at->position(), at->rotation());
                if (SceneObject* parent = enemyParent.get()) unit->set_parent(parent, true);
                ++spawned;
            }
            if (randomSpawnPositions)
                currentSpawnPosition = world().random().range(0, static_cast<int>(spawnObjects.size()) - 1);
            co_await wait(spawnWait);
        }
        // Without random positions a whole wave comes from one place and the next wave moves on:
        // three positions are used as 0, 1, 2, 0.
        if (!randomSpawnPositions)
            currentSpawnPosition = currentSpawnPosition + 1 >= static_cast<int>(spawnObjects.size())
                                       ? 0
                                       : currentSpawnPosition + 1;
        // startEnemyCount is itself the running size: 5 with 2 extra gives waves of 5, 7 and 9.
        startEnemyCount += extraEnemiesPerWave;
        ++wave;
        nextWaveAt = static_cast<float>(world().time().time) + static_cast<float>(waveWait);
        co_await wait(waveWait);
    }
}

}  // namespace cs
