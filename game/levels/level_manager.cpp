/*
 * Prepares a battle from the saved level index and then feeds it gold and hints. awake() publishes
 * the shared Instance and subscribes to the army command's event, on_enable() to the rewarded-ad
 * event, and start() settles CurLevel before anything reads that level's numbers. Castle lives,
 * wave numbers and the layout tables are then applied to the scene. On a first run the tutorial
 * coroutine holds back the enemy spawner until its last hint has had its turn; otherwise the
 * spawner is enabled at once.
 */
#include "game/levels/level_manager.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/battle/castle.h"
#include "game/battle/character_manager.h"
#include "game/battle/enemy_spawner.h"
#include "game/levels/preferences.h"
#include "game/services/max_mediation.h"

namespace cs {

namespace {
constexpr int kRewardGold = 100;
constexpr float kNotificationSeconds = 3.0f;
constexpr double kHintTurnSeconds = 3.0;   // a new hint every 3 s of game time
constexpr double kHintDelaySeconds = 1.0;  // shown 1 s into its turn
// At scale 0.1, 0.3 s of game time lasts 0.3 / 0.1 = 3 s for the player, so this value and
// kHintTimeScale must change together.
constexpr double kHintShownSeconds = 0.3;  // game time at the slow scale: 3 s of real time
constexpr float kHintTimeScale = 0.1f;

// Groups of enemy castle pieces shown for a range of levels, in call order.
struct LayoutRow {
    // Level indices from 0, both ends included.
    int first, last;
    std::vector<int> groups;
};
const std::vector<LayoutRow>& layout_rows() {
    // The rows cover indices 0 to 19 without gap or overlap, matching kLevelCount. Level index 5
    // falls in the row 4 to 6, so groups 3 and 2 are shown, which are entries 7, 8, 3, 4, 5 and 6.
    static const std::vector<LayoutRow> rows = {
        {0, 3, {2}},
        {4, 6, {3, 2}},
        {7, 9, {4, 2, 3}},
        {10, 13, {1, 2, 3, 4}},
        {14, 15, {1, 2, 3, 4, 5}},
        {16, 18, {1, 2, 3, 4, 5, 6}},
        {19, 19, {1, 2, 3, 4, 5, 6, 7}},
    };
    return rows;
}

// The entries of EnemyCastle that each group shows.
std::vector<int> group_entries(int group) {
    // The seven groups split indices 0 to 16 with no index shared, which is where
    // kEnemyCastlePieces = 17 comes from. An unknown group shows nothing.
    switch (group) {
        case 1: return {0, 1, 2};
        case 2: return {3, 4, 5, 6};
        case 3: return {7, 8};
        case 4: return {9, 10};
        case 5: return {11, 12};
        case 6: return {13, 14};
        case 7: return {15, 16};
        default: return {};
    }
}

void set_lives(const ObjectRef& piece, float lives) {
    if (SceneObject* o = piece.get())
        if (auto* c = o->get_component<Castle>()) c->lives = lives;
}
}  // namespace

Ref<LevelManager> LevelManager::Instance;

std::string LevelManager::validate() const {
    if (specifications.empty()) return "\"specifications\" must hold at least one level";
    // A level index of 20 or more would match no layout row, and no castle group would be shown
    // for it.
    if (specifications.size() > static_cast<size_t>(kLevelCount))
        return fmt::format("the castle layout covers {} levels; \"specifications\" holds {}", kLevelCount,
                           specifications.size());
    if (EnemyCastle.size() < kEnemyCastlePieces)
        return fmt::format("\"EnemyCastle\" needs {} pieces, in their order; it has {}", kEnemyCastlePieces,
                           EnemyCastle.size());
    for (const ObjectRef& p : EnemyCastle)
        if (!p || !p->get_component<Castle>()) return "every entry of \"EnemyCastle\" must be a castle piece";
    for (const ObjectRef& p : PlayerCastle)
        if (!p || !p->get_component<Castle>()) return "every entry of \"PlayerCastle\" must be a castle piece";
    return {};
}

void LevelManager::awake() {
    Instance = Ref<LevelManager>(object_ref(), this);
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->ShowInterstitial();
    instance_token_ = CharacterManager::OnInstance.add([this] { addGold(); });
    instance_subscribed_ = true;
}

void LevelManager::on_enable() {
    // Keeps one subscription at a time; a second add would overwrite the token needed to remove
    // the first, and each reward would be paid twice.
    if (reward_subscribed_) return;
    reward_token_ = MaxMediation::OnRewardedVideoCompletedEvent.add([this] { Rewarded(); });
    reward_subscribed_ = true;
}

void LevelManager::on_disable() {
    // Both callbacks capture this, so they must be gone before the object is. The flags make a
    // repeated call do nothing, which on_destroy() relies on when the object was already disabled.
    if (reward_subscribed_) MaxMediation::OnRewardedVideoCompletedEvent.remove(reward_token_);
    reward_subscribed_ = false;
    if (instance_subscribed_) CharacterManager::OnInstance.remove(instance_token_);
    instance_subscribed_ = false;
}

void LevelManager::on_destroy() {
    on_disable();
    // Cleared only while it still points here, so a manager that has since taken over Instance
    // keeps it.
    if (Instance.get() == this) Instance.reset();
}

void LevelManager::start() {
    Preferences& prefs = Preferences::Instance();
    CurLevel = prefs.Level();
    // With 20 specifications the valid indices are 0 to 19: a saved 20 becomes 19, is written
    // back, and the label reads "Level: 20".
    if (CurLevel < 0 || CurLevel >= level_count()) {
        // A damaged or old save, or the level after the last: the last level is played, and the
        // saved choice follows so the battle's unlocking and next level agree with it.
        const int last = level_count() - 1;
        Log::errorf("LevelManager: no level with index {}; playing the last level ({})", CurLevel, last + 1);
        CurLevel = last;
        prefs.Level(CurLevel);
    }
    if (UiLabel* l = Leveltext.get()) l->text = "Level: " + std::to_string(CurLevel + 1);

    if (CurLevel != 0 || prefs.Tutorial() != 0) {
        enable_spawner();
    } else {
        prefs.Tutorial(1);  // saved before it runs: an interrupted tutorial is not shown again
        start_routine(tutorial());
    }

    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->EventLog("level_" + std::to_string(CurLevel) + "_start");

    // Must come after the correction of CurLevel above, because current() indexes the table
    // without a check.
    const Specification& numbers = current();
    for (const ObjectRef& p : PlayerCastle) set_lives(p, numbers.PlayerLives);
    for (const ObjectRef& p : EnemyCastle) set_lives(p, numbers.EnemyLives);
    if (EnemySpawner* spawner = EnemySpawner::Instance.get()) {
        spawner->startEnemyCount = numbers.startEnemyCount;
        spawner->spawnWait = numbers.spawnWait;
        spawner->waveWait = numbers.waveWait;
    }
    if (UiLabel* l = MissionTitle.get()) l->text = "Level " + std::to_string(CurLevel + 1);
    checkLevelEnemyCastle();
}

void LevelManager::enable_spawner() {
    if (SceneObject* m = EnemyManager.get())
        if (auto* s = m->get_component<EnemySpawner>()) s->set_enabled(true);
}

void LevelManager::checkLevelEnemyCastle() {
    for (const LayoutRow& row : layout_rows())
        if (CurLevel >= row.first && CurLevel <= row.last) {
            for (int g : row.groups) EnemyCastleObjectInstantiate(g);
            return;
        }
}

void LevelManager::EnemyCastleObjectInstantiate(int group) {
    for (int i : group_entries(group))
        if (static_cast<size_t>(i) < EnemyCastle.size())
            if (SceneObject* o = EnemyCastle[static_cast<size_t>(i)].get()) o->set_active(true);
}

// ---- rewarded gold ----

void LevelManager::checkforRewardedVideo() {
    MaxMediation* ads = MaxMediation::Instance(world());
    // The button is hidden both when there is no ad service and when no rewarded ad is ready.
    if (SceneObject* b = RewardedVideoBtn.get()) b->set_active(ads && ads->isRewardedAvailable());
}

void LevelManager::PlayRewardedVideo() {
    if (MaxMediation* ads = MaxMediation::Instance(world())) ads->ShowRewarded();
}

void LevelManager::Rewarded() {
    if (CharacterManager* cm = CharacterManager::Instance.get()) cm->AddGold(kRewardGold);
    ShowNotification();
}

void LevelManager::ShowNotification() {
    if (SceneObject* n = CoinsAddNotificationImg.get()) n->set_active(true);
    invoke("HideNotification", kNotificationSeconds);
}

void LevelManager::HideNotification() {
    if (SceneObject* n = CoinsAddNotificationImg.get()) n->set_active(false);
}

void LevelManager::addGold() {
    // current() does no range check of its own, so an index outside the table adds no gold here.
    if (CurLevel < 0 || CurLevel >= level_count()) return;
    if (CharacterManager* cm = CharacterManager::Instance.get()) cm->AddGold(current().StartCoins);
}

// ---- tutorial ----

Routine LevelManager::tutorial() {
    tutorialRunning = true;
    const ObjectRef hints[] = {PinchImg,    CameraArrowImg, DeployToggleImg, CharacterSliderImg, TapGroundImg,
                               BombImgTut, HealthImgTut,   CoinsImgTut,     MapImgTut};
    for (const ObjectRef& hint : hints) {
        // The hint runs beside this loop, not inside it. Of each 3 s turn, 1 s passes before the
        // hint and 0.3 s while it shows, leaving 1.7 s at normal speed before the next turn. In
        // real time a turn takes about 1 + 3 + 1.7 = 5.7 s.
        start_routine(showTut(hint));
        co_await wait(kHintTurnSeconds);
    }
    tutorialRunning = false;
    // The waves start only now, after nine turns of 3 s, or 27 s of game time.
    enable_spawner();
}

Routine LevelManager::showTut(ObjectRef hint) {
    co_await wait(kHintDelaySeconds);
    world().set_time_scale(kHintTimeScale);
    if (SceneObject* h = hint.get()) h->set_active(true);
    co_await wait(kHintShownSeconds);
    if (SceneObject* h = hint.get()) h->set_active(false);
    // Restored before the turn ends, so the next hint's delay again runs at normal speed.
    world().set_time_scale(1);
}

void LevelManager::summarize(std::vector<std::string>& lines) const {
    lines.push_back(fmt::format("level: {} of {}", CurLevel + 1, level_count()));
}

}  // namespace cs
