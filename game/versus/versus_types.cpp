/*
 * Ties the two-player battle's C++ members to text names in the one global type registry, so data
 * and tools can reach them without knowing the classes. One function makes a run of registrations:
 * first the behaviour types, each with a chain of named fields and operations, then the
 * class-level members under names of the form "Type.member". Two object handles among those
 * members are also tied to the lifetime of their world. No battle logic runs here, but the strings
 * are a contract with whatever refers to them, and the compiler does not compare them with the
 * members beside them.
 */
#include "game/versus/versus_types.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/versus/archer_multiplayer.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/computer_opponent.h"
#include "game/versus/game_manager_multiplayer.h"
#include "game/versus/mobile_multiplayer.h"
#include "game/versus/versus_choice.h"
#include "game/versus/versus_desktop_actions.h"
#include "game/versus/versus_match.h"
#include "game/versus/versus_link.h"
#include "game/versus/versus_pause.h"
#include "game/versus/versus_session.h"

namespace cs {

// Works on the global registry by reference, so every entry lands in the shared one and not in a
// copy. For example, the VersusPause chain pairs the text "leave" with &VersusPause::leave, and a
// caller that holds only the text can then reach the method. Scene data names behaviours and
// operations by text, as the window test's button does with "CharacterManager" and "AddGold", so
// renaming a string here breaks data that still uses the old one. Renaming only the C++ member is
// harmless once its pointer here follows. The test also registers the game's types before it loads
// a scene.
void register_versus_types() {
    auto& r = TypeRegistry::global();

    // Each side's castle strength has two entries, a current value and a Start value, so a change
    // to one field does not alter the other. battleEnded and connectionPanel are missing from this
    // chain because they are class-level; they are registered further down. Taking
    // &GameManagerMultiplayer::member needs the complete class and an accessible member, which is
    // why this file includes every behaviour's header and why these members cannot simply be made
    // private.
    r.add<GameManagerMultiplayer>("GameManagerMultiplayer")
        .setting("fadespeed", &GameManagerMultiplayer::fadespeed)
        .setting("cam", &GameManagerMultiplayer::cam)
        .setting("menuScene", &GameManagerMultiplayer::menuScene)
        .state("leftCastleStrengthText", &GameManagerMultiplayer::leftCastleStrengthText)
        .state("rightCastleStrengthText", &GameManagerMultiplayer::rightCastleStrengthText)
        .state("leftCastleStrengthBar", &GameManagerMultiplayer::leftCastleStrengthBar)
        .state("rightCastleStrengthBar", &GameManagerMultiplayer::rightCastleStrengthBar)
        .state("player1CastleStrengthStart", &GameManagerMultiplayer::player1CastleStrengthStart)
        .state("player2CastleStrengthStart", &GameManagerMultiplayer::player2CastleStrengthStart)
        .state("player1CastleStrength", &GameManagerMultiplayer::player1CastleStrength)
        .state("player2CastleStrength", &GameManagerMultiplayer::player2CastleStrength)
        .state("fading", &GameManagerMultiplayer::fading)
        .state("alpha", &GameManagerMultiplayer::alpha)
        .state("battleResultPanel", &GameManagerMultiplayer::battleResultPanel)
        .state("battleResultTitle", &GameManagerMultiplayer::battleResultTitle)
        .state("battleDuration", &GameManagerMultiplayer::battleDuration)
        .op("OnStartLocalPlayer", &GameManagerMultiplayer::OnStartLocalPlayer)
        .op("backToMenu", &GameManagerMultiplayer::backToMenu)
        .op("mainMenu", &GameManagerMultiplayer::mainMenu)
        .op("GetCastleStrength", &GameManagerMultiplayer::GetCastleStrength);

    // Names are case-sensitive, and two pairs here differ only by case: BombRange is a setting
    // while bombRange is state, and addGold is a setting while AddGold is an operation. Swapping
    // one for the other in data or in this list picks a different member. gold and pendingGold are
    // likewise two separate fields, the first registered as a setting and the second as state.
    // selectionMode and target do not appear in the chain because they belong to the class and not
    // to an instance.
    r.add<CharacterManagerMultiplayer>("CharacterManagerMultiplayer")
        .option("rectangleStyle", &CharacterManagerMultiplayer::rectangleStyle)
        .option("newUnitEffect", &CharacterManagerMultiplayer::newUnitEffect)
        .option("cursorTexture", &CharacterManagerMultiplayer::cursorTexture)
        .option("cursorTexture1", &CharacterManagerMultiplayer::cursorTexture1)
        .option("highlightSelectedButton", &CharacterManagerMultiplayer::highlightSelectedButton)
        .option("buttonHighlight", &CharacterManagerMultiplayer::buttonHighlight)
        .setting("button", &CharacterManagerMultiplayer::button)
        .option("buttonSpacing", &CharacterManagerMultiplayer::buttonSpacing)
        .setting("bombLoadingSpeed", &CharacterManagerMultiplayer::bombLoadingSpeed)
        .setting("BombRange", &CharacterManagerMultiplayer::BombRange)
        .option("bombExplosion", &CharacterManagerMultiplayer::bombExplosion)
        .option("killLabel", &CharacterManagerMultiplayer::killLabel)
        .option("killLabelSpacing", &CharacterManagerMultiplayer::killLabelSpacing)
        .setting("ownHalfOnly", &CharacterManagerMultiplayer::ownHalfOnly)
        .setting("maxGold", &CharacterManagerMultiplayer::maxGold)
        .setting("addGoldTime", &CharacterManagerMultiplayer::addGoldTime)
        .setting("addGold", &CharacterManagerMultiplayer::addGold)
        .setting("troops", &CharacterManagerMultiplayer::troops)
        .setting("gold", &CharacterManagerMultiplayer::gold)
        .setting("host", &CharacterManagerMultiplayer::host)
        .option("player1kills", &CharacterManagerMultiplayer::player1kills)
        .option("player2kills", &CharacterManagerMultiplayer::player2kills)
        .option("hud", &CharacterManagerMultiplayer::hud)
        .state("mouseDownPos", &CharacterManagerMultiplayer::mouseDownPos)
        .state("mouseLastPos", &CharacterManagerMultiplayer::mouseLastPos)
        .state("visible", &CharacterManagerMultiplayer::visible)
        .state("isDown", &CharacterManagerMultiplayer::isDown)
        .state("allies", &CharacterManagerMultiplayer::allies)
        .state("selectedUnit", &CharacterManagerMultiplayer::selectedUnit)
        .state("goldWarning", &CharacterManagerMultiplayer::goldWarning)
        .state("deployHint", &CharacterManagerMultiplayer::deployHint)
        .state("characterList", &CharacterManagerMultiplayer::characterList)
        .state("selectButton", &CharacterManagerMultiplayer::selectButton)
        .state("goldBar", &CharacterManagerMultiplayer::goldBar)
        .state("goldText", &CharacterManagerMultiplayer::goldText)
        .state("bombLoadingBar", &CharacterManagerMultiplayer::bombLoadingBar)
        .state("bombButton", &CharacterManagerMultiplayer::bombButton)
        .state("bombProgress", &CharacterManagerMultiplayer::bombProgress)
        .state("isPlacingBomb", &CharacterManagerMultiplayer::isPlacingBomb)
        .state("bombTouchAim", &CharacterManagerMultiplayer::bombTouchAim)
        .state("bombRange", &CharacterManagerMultiplayer::bombRange)
        .state("deployWarning1", &CharacterManagerMultiplayer::deployWarning1)
        .state("deployWarning2", &CharacterManagerMultiplayer::deployWarning2)
        .state("killList", &CharacterManagerMultiplayer::killList)
        .state("deployed", &CharacterManagerMultiplayer::deployed)
        .state("pendingOrders", &CharacterManagerMultiplayer::pendingOrders)
        .state("pendingGold", &CharacterManagerMultiplayer::pendingGold)
        .op("AddGold", &CharacterManagerMultiplayer::AddGold)
        .op("selectCharacters", &CharacterManagerMultiplayer::selectCharacters)
        .op("selectUnit", &CharacterManagerMultiplayer::selectUnit)
        .op("placeBomb", &CharacterManagerMultiplayer::placeBomb)
        .op("enemyKilled", &CharacterManagerMultiplayer::enemyKilled);

    // The operations with the Rpc prefix are registered in the same way as
    // checkForClickedPosition, so nothing in this list treats them differently. clickedPosition,
    // currentTargetPosition, castleAttackPosition and destination are four separate fields, and a
    // change to one does not carry over to the others by itself.
    r.add<CharacterMultiplayer>("CharacterMultiplayer")
        .setting("lives", &CharacterMultiplayer::lives)
        .setting("damage", &CharacterMultiplayer::damage)
        .setting("minAttackDistance", &CharacterMultiplayer::minAttackDistance)
        .setting("castleStoppingDistance", &CharacterMultiplayer::castleStoppingDistance)
        .option("dieParticles", &CharacterMultiplayer::dieParticles)
        .setting("unitType", &CharacterMultiplayer::unitType)
        .option("healthBarFill", &CharacterMultiplayer::healthBarFill)
        .option("attackTag", &CharacterMultiplayer::attackTag)
        .option("attackCastleTag", &CharacterMultiplayer::attackCastleTag)
        .option("destination", &CharacterMultiplayer::destination)
        .state("selected", &CharacterMultiplayer::selected)
        .state("currentTarget", &CharacterMultiplayer::currentTarget)
        .state("castleAttackPosition", &CharacterMultiplayer::castleAttackPosition)
        .state("clickedPosition", &CharacterMultiplayer::clickedPosition)
        .state("currentTargetPosition", &CharacterMultiplayer::currentTargetPosition)
        .state("goingToClickedPos", &CharacterMultiplayer::goingToClickedPos)
        .state("castle", &CharacterMultiplayer::castle)
        .state("defaultStoppingDistance", &CharacterMultiplayer::defaultStoppingDistance)
        .op("checkForClickedPosition", &CharacterMultiplayer::checkForClickedPosition)
        .op("RpcChangeDestination", &CharacterMultiplayer::RpcChangeDestination)
        .op("RpcResumeAgent", &CharacterMultiplayer::RpcResumeAgent);

    // arrow, animationArrow and newArrow are three separate members, registered as a setting, an
    // option and state in turn. The chain lists only what is named for this type; the entries of
    // CharacterMultiplayer above are not repeated under "ArcherMultiplayer".
    r.add<ArcherMultiplayer>("ArcherMultiplayer")
        .setting("arrow", &ArcherMultiplayer::arrow)
        .setting("arrowSpawner", &ArcherMultiplayer::arrowSpawner)
        .option("animationArrow", &ArcherMultiplayer::animationArrow)
        .state("shooting", &ArcherMultiplayer::shooting)
        .state("addArrowForce", &ArcherMultiplayer::addArrowForce)
        .state("newArrow", &ArcherMultiplayer::newArrow)
        .state("shootingForce", &ArcherMultiplayer::shootingForce);

    // A bare add is enough to make the type known by name. With no chain behind it, this call
    // exposes no field or operation, so a new member that data must reach has to be added here as
    // well.
    r.add<VersusDesktopActions>("VersusDesktopActions");

    // The four move flags belong to an instance, while camEnabled, deployMode and
    // selectionModeMove are class-level. A pointer to a static member is an ordinary pointer and
    // not a pointer to member, so those three go through add_static below instead of this chain.
    r.add<MobileMultiplayer>("MobileMultiplayer")
        .option("moveUnits", &MobileMultiplayer::moveUnits)
        .option("selectUnits", &MobileMultiplayer::selectUnits)
        .option("MoveSpeed", &MobileMultiplayer::MoveSpeed)
        .state("moveRight", &MobileMultiplayer::moveRight)
        .state("moveLeft", &MobileMultiplayer::moveLeft)
        .state("moveUp", &MobileMultiplayer::moveUp)
        .state("moveDown", &MobileMultiplayer::moveDown)
        .state("buttons", &MobileMultiplayer::buttons)
        .state("switchSelectionModeButton", &MobileMultiplayer::switchSelectionModeButton)
        .op("moveCameraButtonDown", &MobileMultiplayer::moveCameraButtonDown)
        .op("moveCameraButtonUp", &MobileMultiplayer::moveCameraButtonUp)
        .op("toggleDeployMode", &MobileMultiplayer::toggleDeployMode)
        .op("switchSelectionMode", &MobileMultiplayer::switchSelectionMode);

    // strengths and strength differ by one letter and are separate options. Neither is the
    // class-level VersusMatch.strength registered below. think is an operation, so it can be
    // started by name from outside the class as well as by the class itself.
    r.add<ComputerOpponent>("ComputerOpponent")
        .setting("thinkInterval", &ComputerOpponent::thinkInterval)
        .setting("groupSize", &ComputerOpponent::groupSize)
        .setting("groupSpread", &ComputerOpponent::groupSpread)
        .setting("deployDistance", &ComputerOpponent::deployDistance)
        .setting("laneWidth", &ComputerOpponent::laneWidth)
        .setting("bombMinTargets", &ComputerOpponent::bombMinTargets)
        .setting("counters", &ComputerOpponent::counters)
        .option("strengths", &ComputerOpponent::strengths)
        .option("strength", &ComputerOpponent::strength)
        .state("playing", &ComputerOpponent::playing)
        .state("answers", &ComputerOpponent::answers)
        .state("plan", &ComputerOpponent::plan)
        .state("sinceThought", &ComputerOpponent::sinceThought)
        .state("groupsSent", &ComputerOpponent::groupsSent)
        .state("bombsDropped", &ComputerOpponent::bombsDropped)
        .op("think", &ComputerOpponent::think);

    // Only per-instance members are listed here; opponent and strength belong to the class and are
    // registered below. resumeScale is this type's own field, and VersusPause registers another of
    // the same name, so a value stored in one is not seen through the other.
    r.add<VersusMatch>("VersusMatch")
        .setting("computerOpponent", &VersusMatch::computerOpponent)
        .setting("swapKey", &VersusMatch::swapKey)
        .option("handOverPanel", &VersusMatch::handOverPanel)
        .option("handOverText", &VersusMatch::handOverText)
        .option("beginKey", &VersusMatch::beginKey)
        .state("againstComputer", &VersusMatch::againstComputer)
        .state("swaps", &VersusMatch::swaps)
        .state("handingOver", &VersusMatch::handingOver)
        .state("resumeScale", &VersusMatch::resumeScale)
        .op("swapSides", &VersusMatch::swapSides)
        .op("beginTurn", &VersusMatch::beginTurn);

    // menuScene is a second setting of that name: GameManagerMultiplayer has its own. If the menu
    // scene is renamed, both need the new value, since neither entry refers to the other.
    r.add<VersusPause>("VersusPause")
        .option("pausePanel", &VersusPause::pausePanel)
        .setting("menuScene", &VersusPause::menuScene)
        .state("paused", &VersusPause::paused)
        .state("stoppedTime", &VersusPause::stoppedTime)
        .state("resumeScale", &VersusPause::resumeScale)
        .op("togglePause", &VersusPause::togglePause)
        .op("resume", &VersusPause::resume)
        .op("leave", &VersusPause::leave);

    // This type registers no operations, so this list gives a button nothing to call on it by
    // name. In the entry "state", the first word is the registry call and the second is a field
    // that happens to share the name. Role, address and port are absent because they are
    // class-level; defaultPort here is a separate member from the class-level port.
    r.add<VersusSession>("VersusSession")
        .setting("defaultPort", &VersusSession::defaultPort)
        .setting("snapshotRate", &VersusSession::snapshotRate)
        .setting("interpolationDelay", &VersusSession::interpolationDelay)
        .setting("rejoinSeconds", &VersusSession::rejoinSeconds)
        .setting("reconnectInterval", &VersusSession::reconnectInterval)
        .setting("helloSeconds", &VersusSession::helloSeconds)
        .setting("timeoutSeconds", &VersusSession::timeoutSeconds)
        .setting("commandsPerSecond", &VersusSession::commandsPerSecond)
        .setting("maxPacketBytes", &VersusSession::maxPacketBytes)
        .setting("maxOrderBytes", &VersusSession::maxOrderBytes)
        .setting("fieldHalfLength", &VersusSession::fieldHalfLength)
        .setting("fieldHalfWidth", &VersusSession::fieldHalfWidth)
        .setting("quitAfterEndSeconds", &VersusSession::quitAfterEndSeconds)
        .setting("joinWaitSeconds", &VersusSession::joinWaitSeconds)
        .setting("endWaitSeconds", &VersusSession::endWaitSeconds)
        .setting("goodbyeSeconds", &VersusSession::goodbyeSeconds)
        .state("state", &VersusSession::state)
        .state("joinAddresses", &VersusSession::joinAddresses)
        .state("snapshotsSent", &VersusSession::snapshotsSent)
        .state("snapshotsReceived", &VersusSession::snapshotsReceived)
        .state("ordersRun", &VersusSession::ordersRun)
        .state("ordersSent", &VersusSession::ordersSent)
        .state("peersDropped", &VersusSession::peersDropped)
        .state("awaySeconds", &VersusSession::awaySeconds)
        .state("orderDelays", &VersusSession::orderDelays)
        .state("orderDelayMean", &VersusSession::orderDelayMean)
        .state("orderDelayMax", &VersusSession::orderDelayMax)
        .state("entriesLeftOut", &VersusSession::entriesLeftOut)
        .state("ordersRefused", &VersusSession::ordersRefused)
        .state("endSeen", &VersusSession::endSeen);

    // This chain has settings, options and operations but no state entries, so a field added to
    // hold progress would be the first of its kind here. joinAddress is this type's own option,
    // distinct from the class-level VersusSession.address and from the session's joinAddresses.
    r.add<VersusChoice>("VersusChoice")
        .setting("versusScene", &VersusChoice::versusScene)
        .option("joinAddress", &VersusChoice::joinAddress)
        .option("choicePanel", &VersusChoice::choicePanel)
        .option("joinPanel", &VersusChoice::joinPanel)
        .option("addressField", &VersusChoice::addressField)
        .option("joinMessage", &VersusChoice::joinMessage)
        .option("hostChoice", &VersusChoice::hostChoice)
        .option("joinChoice", &VersusChoice::joinChoice)
        .option("strengthRow", &VersusChoice::strengthRow)
        .option("defaultStrength", &VersusChoice::defaultStrength)
        .op("openChoice", &VersusChoice::openChoice)
        .op("closeChoice", &VersusChoice::closeChoice)
        .op("openJoin", &VersusChoice::openJoin)
        .op("closeJoin", &VersusChoice::closeJoin)
        .op("chooseStrength", &VersusChoice::chooseStrength)
        .op("playComputer", &VersusChoice::playComputer)
        .op("playFriend", &VersusChoice::playFriend)
        .op("playHost", &VersusChoice::playHost)
        .op("playJoin", &VersusChoice::playJoin);

    // Class-level members exist once per process, so both sides share them, unlike the fields in
    // the chains above. The type prefix in the name keeps equal member names of different classes
    // apart.
    r.add_static("CharacterManagerMultiplayer.selectionMode", &CharacterManagerMultiplayer::selectionMode, false);
    r.add_static("CharacterManagerMultiplayer.target", &CharacterManagerMultiplayer::target, ObjectRef());
    // The one flag in this group that is registered with true; copying a neighbouring line for it
    // would turn the value round.
    r.add_static("MobileMultiplayer.camEnabled", &MobileMultiplayer::camEnabled, true);
    r.add_static("MobileMultiplayer.deployMode", &MobileMultiplayer::deployMode, false);
    r.add_static("MobileMultiplayer.selectionModeMove", &MobileMultiplayer::selectionModeMove, false);
    // A static outlives the scene: a true left by one battle is still there when the next one's
    // objects are made, unless something puts it back.
    r.add_static("GameManagerMultiplayer.battleEnded", &GameManagerMultiplayer::battleEnded, false);
    r.add_static("GameManagerMultiplayer.connectionPanel", &GameManagerMultiplayer::connectionPanel, ObjectRef());
    // Class-level handles into the battle's world go with it.
    World::clear_with_its_world(CharacterManagerMultiplayer::target);
    // A new class-level ObjectRef into the battle needs this call besides its add_static, as both
    // handles here have.
    World::clear_with_its_world(GameManagerMultiplayer::connectionPanel);
    // Being static, this and the strength below can be set before a VersusMatch exists and are
    // still there when one is created.
    r.add_static("VersusMatch.opponent", &VersusMatch::opponent, std::string());
    r.add_static("VersusMatch.strength", &VersusMatch::strength, std::string());
    r.add_static("VersusSession.role", &VersusSession::role, std::string());
    r.add_static("VersusSession.address", &VersusSession::address, std::string());
    r.add_static("VersusSession.port", &VersusSession::port, 0);
    r.add_static("VersusSession.localComputer", &VersusSession::localComputer, false);
    // This entry and the next use add_static_reset, a different registry call from add_static
    // above; compare the two in TypeRegistry before moving an entry from one to the other.
    r.add_static_reset("VersusSession.quitAfterEnd", &VersusSession::quitAfterEnd, false);
    // VersusLink is not registered as a type; only this member is. The registry is given the
    // address of active itself, not of a link, so the link it refers to can change without
    // registering again.
    r.add_static_reset("VersusLink.active", &VersusLink::active, nullptr);
}

}  // namespace cs
