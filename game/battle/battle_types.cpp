/*
 * Enters the battle's behaviours and class-level members in the global type registry, under text
 * names and with pointers to the members. Each behaviour gets one chain that sorts its members
 * into settings, options, run-time state and callable operations. After the chains come the static
 * members, most with a value or a clearing function, and last the handles that are tied to the
 * life of a world. The work happens when register_battle_types() is called, not at load time, so
 * the caller decides when these names become known.
 */
#include "game/battle/enemy_notice.h"
#include "game/battle/battle_types.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "game/battle/archer.h"
#include "game/battle/button_stats.h"
#include "game/battle/arrow.h"
#include "game/battle/battle_map.h"
#include "game/battle/battle_report.h"
#include "game/battle/castle.h"
#include "game/battle/character.h"
#include "game/battle/character_manager.h"
#include "game/battle/delete_particles.h"
#include "game/battle/enemy_spawner.h"
#include "game/battle/floating_notice.h"
#include "game/battle/game_speed.h"
#include "game/battle/wave_counter.h"
#include "game/battle/manager.h"
#include "game/battle/simple_rotation.h"
#include "game/shared/battle_state.h"

namespace cs {

// A new behaviour needs its header included above, because a pointer to a member can be formed
// only from the complete class. The registered names are plain string literals: renaming a C++
// member leaves its text name as it was, and whatever looks the member up by that text goes on
// working only while the literal stays the same.
void register_battle_types() {
    // Bound as a reference so that the chains below fill the shared registry itself; a plain auto
    // would ask for a copy.
    auto& r = TypeRegistry::global();

    // Character::move_and_fight() drains lives and adds size to the attacker's own
    // castleStoppingDistance: with 2 and a size of 1.5, a unit batters from 3.5 away or nearer.
    // The fracture is optional because Castle::update() spawns a ruin only when one is set, and
    // the piece is destroyed either way.
    r.add<Castle>("Castle")
        .setting("lives", &Castle::lives)
        .setting("size", &Castle::size)
        .option("fracture", &Castle::fracture);

    // Only public members can be named here, which is why the class switches between public and
    // private blocks while keeping its often-read fields together; moving a registered field into
    // a private block stops this chain from compiling. The skeleton is an option for units in
    // general, yet Character::validate() demands it of a wizard. Character::start() sets selected
    // and goingToClickedPos to false and copies lives into startLives, whatever they held before.
    // The operation spawnSkeleton makes one skeleton at once, without the pauses and flags of the
    // wizard's routine spawnSkeletons, which is not registered.
    r.add<Character>("Character")
        .setting("lives", &Character::lives)
        .setting("damage", &Character::damage)
        .setting("minAttackDistance", &Character::minAttackDistance)
        .setting("castleStoppingDistance", &Character::castleStoppingDistance)
        .setting("attackTag", &Character::attackTag)
        .setting("attackCastleTag", &Character::attackCastleTag)
        .setting("dieParticles", &Character::dieParticles)
        .option("selected", &Character::selected)
        .option("wizard", &Character::wizard)
        .option("spawnEffect", &Character::spawnEffect)
        .option("skeleton", &Character::skeleton)
        .option("skeletonAmount", &Character::skeletonAmount)
        .option("newSkeletonsWaitTime", &Character::newSkeletonsWaitTime)
        .state("currentTarget", &Character::currentTarget)
        .state("castleAttackPosition", &Character::castleAttackPosition)
        .state("goingToClickedPos", &Character::goingToClickedPos)
        .state("startLives", &Character::startLives)
        .state("defaultStoppingDistance", &Character::defaultStoppingDistance)
        .state("castle", &Character::castle)
        .state("wizardSpawns", &Character::wizardSpawns)
        .state("targetPosition", &Character::targetPosition)
        .op("findClosestCastle", &Character::findClosestCastle)
        .op("findCurrentTarget", &Character::findCurrentTarget)
        .op("spawnSkeleton", &Character::spawnSkeleton);

    // The lower-case name is the class's own spelling. Having this component also changes how
    // Character behaves: the unit makes no sword-blow sounds, and a walk to a chosen point uses a
    // stopping distance of 2 instead of the agent's usual one.
    r.add<archer>("archer")
        .setting("arrow", &archer::arrow)
        .setting("arrowSpawner", &archer::arrowSpawner)
        .option("animationArrow", &archer::animationArrow)
        .state("shooting", &archer::shooting)
        .state("addArrowForce", &archer::addArrowForce)
        .state("newArrow", &archer::newArrow)
        .state("shootingForce", &archer::shootingForce);

    r.add<Arrow>("Arrow").option("arrowOwner", &Arrow::arrowOwner).option("hitSoundTag", &Arrow::hitSoundTag);

    // BombRange, a setting, and bombRange, a state, are two separate members whose names differ
    // only in the case of one letter, so the lines must not be merged or swapped. The same care is
    // needed for cursorTexture and cursorTexture1, and for the two hot spots. AddGold is
    // registered as an operation and is also called directly by Character::die() to pay for a
    // fallen enemy.
    r.add<CharacterManager>("CharacterManager")
        .setting("startGold", &CharacterManager::startGold)
        .option("rectangleStyle", &CharacterManager::rectangleStyle)
        .option("newUnitEffect", &CharacterManager::newUnitEffect)
        .option("cursorTexture", &CharacterManager::cursorTexture)
        .option("cursorTexture1", &CharacterManager::cursorTexture1)
        .option("rewardNotice", &CharacterManager::rewardNotice)
        .option("cursorHotSpot", &CharacterManager::cursorHotSpot)
        .option("cursorHotSpot1", &CharacterManager::cursorHotSpot1)
        .option("highlightSelectedButton", &CharacterManager::highlightSelectedButton)
        .option("buttonHighlight", &CharacterManager::buttonHighlight)
        .setting("button", &CharacterManager::button)
        .option("buttonSpacing", &CharacterManager::buttonSpacing)
        .setting("bombLoadingSpeed", &CharacterManager::bombLoadingSpeed)
        .setting("BombRange", &CharacterManager::BombRange)
        .option("bombExplosion", &CharacterManager::bombExplosion)
        .setting("troops", &CharacterManager::troops)
        .option("gold", &CharacterManager::gold)
        .state("mouseDownPos", &CharacterManager::mouseDownPos)
        .state("mouseLastPos", &CharacterManager::mouseLastPos)
        .state("visible", &CharacterManager::visible)
        .state("isDown", &CharacterManager::isDown)
        .state("knights", &CharacterManager::knights)
        .state("selectedUnit", &CharacterManager::selectedUnit)
        .state("goldText", &CharacterManager::goldText)
        .state("goldWarning", &CharacterManager::goldWarning)
        .state("deployHint", &CharacterManager::deployHint)
        .state("bombTouchAim", &CharacterManager::bombTouchAim)
        .state("addedGoldText", &CharacterManager::addedGoldText)
        .state("characterList", &CharacterManager::characterList)
        .state("characterParent", &CharacterManager::characterParent)
        .state("selectButton", &CharacterManager::selectButton)
        .state("bombLoadingBar", &CharacterManager::bombLoadingBar)
        .state("bombButton", &CharacterManager::bombButton)
        .state("bombProgress", &CharacterManager::bombProgress)
        .state("isPlacingBomb", &CharacterManager::isPlacingBomb)
        .state("bombRange", &CharacterManager::bombRange)
        .state("goldEarned", &CharacterManager::goldEarned)
        .state("deployed", &CharacterManager::deployed)
        .op("AddGold", &CharacterManager::AddGold)
        .op("selectCharacters", &CharacterManager::selectCharacters)
        .op("selectUnit", &CharacterManager::selectUnit)
        .op("placeBomb", &CharacterManager::placeBomb)
        .op("addCharacterButtons", &CharacterManager::addCharacterButtons);

    r.add<buttonStats>("buttonStats").state("stats", &buttonStats::stats);

    // The chain exposes values only and no operations. The class-level Instance is not part of it;
    // that handle is registered with the other statics further down.
    r.add<EnemySpawner>("EnemySpawner")
        .setting("enemies", &EnemySpawner::enemies)
        .setting("startEnemyCount", &EnemySpawner::startEnemyCount)
        .setting("spawnWait", &EnemySpawner::spawnWait)
        .setting("waveWait", &EnemySpawner::waveWait)
        .setting("startWait", &EnemySpawner::startWait)
        .setting("extraEnemiesPerWave", &EnemySpawner::extraEnemiesPerWave)
        .setting("randomSpawnPositions", &EnemySpawner::randomSpawnPositions)
        .option("mostEnemiesOnceDecided", &EnemySpawner::mostEnemiesOnceDecided)
        .state("enemyParent", &EnemySpawner::enemyParent)
        .state("spawnObjects", &EnemySpawner::spawnObjects)
        .state("currentSpawnPosition", &EnemySpawner::currentSpawnPosition)
        .state("spawned", &EnemySpawner::spawned)
        .state("wave", &EnemySpawner::wave)
        .state("wavesStarted", &EnemySpawner::wavesStarted)
        .state("nextWaveAt", &EnemySpawner::nextWaveAt);

    r.add<FloatingNotice>("FloatingNotice")
        .option("seconds", &FloatingNotice::seconds)
        .option("rise", &FloatingNotice::rise)
        .option("lift", &FloatingNotice::lift)
        .state("age", &FloatingNotice::age);

    r.add<EnemyNotice>("EnemyNotice")
        .option("notice", &EnemyNotice::notice)
        .option("covers", &EnemyNotice::covers)
        .option("introductions", &EnemyNotice::introductions)
        .option("prefix", &EnemyNotice::prefix)
        .option("seconds", &EnemyNotice::seconds);

    // The operation toggleSpeed is registered beside the state doubleSpeed, so the switch can be
    // called by name and its position inspected by name.
    r.add<GameSpeed>("GameSpeed")
        .setting("fastScale", &GameSpeed::fastScale)
        .option("button", &GameSpeed::button)
        .option("normalLabel", &GameSpeed::normalLabel)
        .option("fastLabel", &GameSpeed::fastLabel)
        .state("doubleSpeed", &GameSpeed::doubleSpeed)
        .op("toggleSpeed", &GameSpeed::toggleSpeed);

    r.add<WaveCounter>("WaveCounter")
        .option("first", &WaveCounter::first)
        .option("waiting", &WaveCounter::waiting)
        .option("coming", &WaveCounter::coming);

    // All eight are state because BattleReport::late_update() writes them. The seen, lost and
    // fallen totals are only added to, so a value put in from outside shifts every later total,
    // while the two strengths are overwritten at the next update. The sets of serials behind the
    // totals stay private and unregistered.
    r.add<BattleReport>("BattleReport")
        .state("knightsSeen", &BattleReport::knightsSeen)
        .state("knightsLost", &BattleReport::knightsLost)
        .state("enemiesSeen", &BattleReport::enemiesSeen)
        .state("enemiesLost", &BattleReport::enemiesLost)
        .state("playerStrength", &BattleReport::playerStrength)
        .state("enemyStrength", &BattleReport::enemyStrength)
        .state("playerPiecesFallen", &BattleReport::playerPiecesFallen)
        .state("enemyPiecesFallen", &BattleReport::enemyPiecesFallen);

    // The battle manager starts after the level set-up and the army command.
    r.add<Manager>("Manager")
        .start_order(10)
        .setting("destroyCastle", &Manager::destroyCastle)
        .setting("killEnemies", &Manager::killEnemies)
        .setting("timeSeconds", &Manager::timeSeconds)
        .setting("fadespeed", &Manager::fadespeed)
        .option("minimap", &Manager::minimap)
        .setting("Minimap", &Manager::Minimap)
        .option("GameOverMenu", &Manager::GameOverMenu)
        .option("VictoryMenu", &Manager::VictoryMenu)
        .option("GamePanel", &Manager::GamePanel)
        .option("PausePanel", &Manager::PausePanel)
        .setting("MyFader", &Manager::MyFader)
        .state("characterButtons", &Manager::characterButtons)
        .state("showHideUnitsButton", &Manager::showHideUnitsButton)
        .state("showHideMinimapButton", &Manager::showHideMinimapButton)
        .state("playerCastleStrengthText", &Manager::playerCastleStrengthText)
        .state("enemyCastleStrengthText", &Manager::enemyCastleStrengthText)
        .state("playerCastleStrengthBar", &Manager::playerCastleStrengthBar)
        .state("enemyCastleStrengthBar", &Manager::enemyCastleStrengthBar)
        .state("playerCastleStrengthStart", &Manager::playerCastleStrengthStart)
        .state("enemyCastleStrengthStart", &Manager::enemyCastleStrengthStart)
        .state("playerCastleStrength", &Manager::playerCastleStrength)
        .state("enemyCastleStrength", &Manager::enemyCastleStrength)
        .state("time", &Manager::time)
        .state("fading", &Manager::fading)
        .state("alpha", &Manager::alpha)
        .state("showMinimap", &Manager::showMinimap)
        .state("VictoryCall", &Manager::VictoryCall)
        .state("Defeatedcall", &Manager::Defeatedcall)
        .state("surrendered", &Manager::surrendered)
        .state("pauseStopped", &Manager::pauseStopped)
        .state("speedBeforePause", &Manager::speedBeforePause)
        .state("decidedAt", &Manager::decidedAt)
        .state("starsEarned", &Manager::starsEarned)
        .op("Pause", &Manager::Pause)
        .op("Resume", &Manager::Resume)
        .op("surrender", &Manager::surrender)
        .op("showHideUnits", &Manager::showHideUnits)
        .op("showHideMinimap", &Manager::showHideMinimap)
        .op("NextLevel", &Manager::NextLevel)
        .op("Replay", &Manager::Replay)
        .op("Home", &Manager::Home)
        .op("endGame", &Manager::endGame)
        .op("startGame", &Manager::startGame)
        .op("openMissionPanel", &Manager::openMissionPanel);

    r.add<BattleMap>("BattleMap")
        .setting("area", &BattleMap::area)
        .option("markSize", &BattleMap::markSize)
        .setting("playerStyle", &BattleMap::playerStyle)
        .setting("enemyStyle", &BattleMap::enemyStyle)
        .setting("playerCastleStyle", &BattleMap::playerCastleStyle)
        .setting("enemyCastleStyle", &BattleMap::enemyCastleStyle);

    r.add<DeleteParticles>("DeleteParticles").option("lifetime", &DeleteParticles::lifetime);
    r.add<SimpleRotation>("SimpleRotation").setting("speed", &SimpleRotation::speed);

    // Static members outlive the objects of a battle, and Character::die() only adds to this
    // count, so it needs a value to go back to; 0 is handed over here.
    r.add_static("Manager.enemiesKilled", &Manager::enemiesKilled, 0);
    r.add_static("Manager.gameOver", &Manager::gameOver, false);
    r.add_static("Manager.victory", &Manager::victory, false);
    // The handle itself is not handed over: one function tells whether an instance exists, the
    // other drops it. Neither lambda captures anything, since both reach the static member
    // directly, so they stay valid after this function returns.
    r.add_static_reader("CharacterManager.Instance", [] { return CharacterManager::Instance.exists(); },
                        [] { CharacterManager::Instance.reset(); });
    // Registered with a clearing function alone; nothing is supplied that would read it.
    r.add_static_reset("CharacterManager.OnInstance", [] { CharacterManager::OnInstance.clear(); });
    r.add_static("CharacterManager.selectionMode", &CharacterManager::selectionMode, false);
    // An empty handle is a valid value: Character::checkForClickedPosition() tests the marker
    // before moving it, so an order still works without one.
    r.add_static("CharacterManager.target", &CharacterManager::target, ObjectRef());
    r.add_static("CharacterManager.clickedPos", &CharacterManager::clickedPos, Vec3());
    r.add_static_reader("EnemySpawner.Instance", [] { return EnemySpawner::Instance.exists(); },
                        [] { EnemySpawner::Instance.reset(); });
    // Here the clearing is given as a member and an empty set instead of a function.
    r.add_static_reset("EnemyNotice.met", &EnemyNotice::met, std::set<std::string>());
    // These three are registered under the prefix Mobile although they belong to ControlsFlags in
    // C++, so a search for the class name will not find the text names. This is the one flag among
    // the statics here that is given true.
    r.add_static("Mobile.camEnabled", &ControlsFlags::camEnabled, true);
    r.add_static("Mobile.deployMode", &ControlsFlags::deployMode, false);
    // While this is false and the world holds an object named Mobile, a press gives selected units
    // no walking order, as Character::checkForClickedPosition() asks for both.
    r.add_static("Mobile.selectionModeMove", &ControlsFlags::selectionModeMove, false);
    // Class-level handles into the battle's world go with it.
    World::clear_with_its_world(CharacterManager::Instance);
    // Its companion clickedPos is a plain position and refers to no object, so it needs no such
    // clearing.
    World::clear_with_its_world(CharacterManager::target);
    World::clear_with_its_world(EnemySpawner::Instance);
}

}  // namespace cs
