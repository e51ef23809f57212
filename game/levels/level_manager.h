#pragma once
// Turns the battle scene into the level the player chose: castle hit points, the enemy waves, the
// start coins, the titles and which pieces of the enemy castle stand come from the level's
// Specification; it reports the level start, runs the one-time tutorial on the first level and
// offers gold for a rewarded ad. Starts before the army command and the battle manager.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/field_traits.h"
#include "engine/core/object_ref.h"
#include "engine/core/summary.h"

namespace cs {

class UiLabel;

class LevelManager : public Behaviour, public SummaryProvider {
public:
    // The numbers of one level.
    struct Specification {
        float PlayerLives = 0;    // each piece of the player's castle
        float EnemyLives = 0;     // each piece of the enemy castle
        float spawnWait = 0;      // seconds after each spawned enemy
        int waveWait = 0;         // whole seconds after each wave
        int startEnemyCount = 0;  // size of the first wave
        int StartCoins = 0;       // gold added once the army command has started
        static void describe(RecordFields<Specification>& f) {
            f.field("PlayerLives", &Specification::PlayerLives)
                .field("EnemyLives", &Specification::EnemyLives)
                .field("spawnWait", &Specification::spawnWait)
                .field("waveWait", &Specification::waveWait)
                .field("startEnemyCount", &Specification::startEnemyCount)
                .field("StartCoins", &Specification::StartCoins);
        }
    };

    // The castle layout covers this many levels.
    static constexpr int kLevelCount = 20;
    static constexpr size_t kEnemyCastlePieces = 17;

    // ---- settings ----
    std::vector<Specification> specifications;  // entry i is the level with index i
    std::vector<ObjectRef> PlayerCastle;
    std::vector<ObjectRef> EnemyCastle;  // don't change the order of these objects
    Ref<UiLabel> Leveltext;
    Ref<UiLabel> MissionTitle;
    // The tutorial's hints, hidden in the scene, shown in this order.
    ObjectRef PinchImg, CameraArrowImg, DeployToggleImg, CharacterSliderImg, TapGroundImg, BombImgTut,
        HealthImgTut, CoinsImgTut, MapImgTut;
    ObjectRef RewardedVideoBtn;
    ObjectRef CoinsAddNotificationImg;
    ObjectRef EnemyManager;  // carries the disabled EnemySpawner

    // ---- run-time ----
    int CurLevel = 0;
    bool tutorialRunning = false;

    static Ref<LevelManager> Instance;

    void awake() override;
    void start() override;
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;
    std::string validate() const override;

    void checkforRewardedVideo();
    void PlayRewardedVideo();
    void Rewarded();
    void ShowNotification();
    void HideNotification();
    void addGold();
    void checkLevelEnemyCastle();
    void EnemyCastleObjectInstantiate(int group);
    Routine tutorial();
    Routine showTut(ObjectRef hint);

    // The current level's numbers (CurLevel is always inside the table after start-up).
    const Specification& current() const { return specifications[static_cast<size_t>(CurLevel)]; }
    int level_count() const { return static_cast<int>(specifications.size()); }

    void summarize(std::vector<std::string>& lines) const override;

private:
    void enable_spawner();
    uint64_t instance_token_ = 0;
    bool instance_subscribed_ = false;
    uint64_t reward_token_ = 0;
    bool reward_subscribed_ = false;
};

}  // namespace cs
