#pragma once
// Brings the enemy's army onto the battle ground in timed waves that grow from wave to wave.
// Disabled in the scene; the level set-up writes the wave numbers through Instance and enables it.
// The waves keep coming after the battle is decided (a won battle can still be lost), but from
// then on the field holds at most mostEnemiesOnceDecided living enemies: a result panel left up
// would otherwise gather enemies without end, and every frame would grow slower with them.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/template.h"

namespace cs {

class EnemySpawner : public Behaviour {
public:
    std::vector<Template> enemies;
    int startEnemyCount = 0;  // the running wave size
    float spawnWait = 0;
    int waveWait = 0;
    int startWait = 0;
    int extraEnemiesPerWave = 0;
    bool randomSpawnPositions = false;
    int mostEnemiesOnceDecided = 0;  // 0: no bound

    static Ref<EnemySpawner> Instance;

    void awake() override;
    void start() override;
    Routine SpawnWaves();
    std::string validate() const override;

    // Run-time state, registered for inspection.
    ObjectRef enemyParent;
    std::vector<ObjectRef> spawnObjects;
    int currentSpawnPosition = 0;
    int spawned = 0;
    int wave = 0;
    int wavesStarted = 0;   // waves whose first unit has come or is coming
    float nextWaveAt = -1;  // game time the next wave starts; -1 while one is coming in

private:
    // The battle is decided and its field is full: the next unit waits.
    bool field_full() const;
    bool reportedEmpty = false;  // the empty list was logged
};

}  // namespace cs
