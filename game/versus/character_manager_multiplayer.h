#pragma once
// One side's command post in the two-player battle, on the side object beside
// GameManagerMultiplayer: gold that refills to a maximum, one button per unit type, deployment on
// the side's own half, the selection box over the side's own units, the bomb, the gold and
// wrong-half warnings, and the kill counters and notices. `host` picks the side: Player 1 (units
// "Player 1 unit", red) or Player 2 (units "Player 2 unit", blue).
//
// The pointer and the keys are handled only while this side is in play (its camera is the one in
// use). A side played by the computer gives its orders through deployAt and bombAt, which follow
// the very rules of a press on the battle ground. The unit buttons, the bomb, the selection box
// and the warnings are the army command core's.

#include <string>
#include <vector>

#include "engine/core/summary.h"
#include "game/shared/army_command_core.h"
#include "game/versus/troop.h"

namespace cs {

class CharacterManagerMultiplayer : public ArmyCommandCore, public SummaryProvider {
public:
    // ---- settings (besides the core's; BombRange: the other side's units within half die) ----
    Template killLabel;             // one kill notice
    float killLabelSpacing = 0;     // reference pixels between stacked kill notices
    bool ownHalfOnly = false;
    float maxGold = 0;
    float addGoldTime = 0;          // seconds of game time between refills
    int addGold = 0;
    float gold = 0;                 // starts at its scene value
    bool host = false;              // this side commands Player 1
    int player1kills = 0;           // deaths of "Player 2 unit" units reported here
    int player2kills = 0;           // deaths of "Player 1 unit" units reported here
    ObjectRef hud;                  // this side's own interface; its parts are found below it

    // ---- class-level members ----
    static bool selectionMode;
    static ObjectRef target;        // the move-order marker

    void start() override;
    void update() override;
    void on_gui() override;
    std::string validate() const override;

    // One refill, called every `addGoldTime` seconds by a repeating timer.
    void AddGold();
    // Turns selection mode on or off (selection button, key "space", the on-screen controls).
    void selectCharacters() override;
    void CmdSpawnUnit(Vec3 position, int unit);
    void RpcAddTags(SceneObject& newTroop, const std::string& tag, const std::string& attackTag,
                    const std::string& attackCastleTag, Color color);
    void CmdSpawnExplosion(Vec3 position);
    void enemyUnitKilled(const std::string& tag, const std::string& unitType);
    void CmdEnemyUnitKilled(const std::string& tag, const std::string& unitType);
    void RpcEnemyUnitKilled(const std::string& tag, const std::string& unitType);
    // Adds a kill notice under "Kills list".
    void enemyKilled(const std::string& unitType);
    Routine deployWrongSideWarning(int half);

    // ---- orders of a side played by the computer ----
    // A press on the battle ground at `point` (what a tap there would hit), with deploy mode on:
    // deploys the chosen unit type when gold and the own-half rule allow, with the same warnings.
    void deployAt(Vec3 point);
    // Aims the bomb and drops it at `point`; nothing when the bomb is not fully loaded.
    void bombAt(Vec3 point);
    bool bombReady() const { return bombProgress >= 1; }

    // ---- a side whose orders another game carries out (the joining game of two) ----
    // A deployment sent and not yet answered: its unit button shows it pending, and its price is
    // kept back from what the side may spend meanwhile.
    void orderPending(int unit);
    // The answer came: deployed, or refused (`noGold`: for want of gold, and the warning shows).
    void orderAnswered(int unit, bool deployed, bool noGold);
    // Every order still pending is void (the connection was lost).
    void forgetPendingOrders();
    // The gold this side may spend now: its gold less the prices of pending orders.
    float spendableGold() const { return gold - pendingGold; }

    // The tags of this side's units and of the other side's.
    std::string unitTag() const { return host ? "Player 1 unit" : "Player 2 unit"; }
    std::string enemyUnitTag() const { return host ? "Player 2 unit" : "Player 1 unit"; }
    // Whether a point qualifies for deployment under the own-half rule.
    bool on_own_half(float hit_x) const;
    // This side is in play: its camera is the one in use (or no camera is, as in bare tests).
    bool in_play() const;
    // The army command of the side in play; nullptr without one.
    static CharacterManagerMultiplayer* in_play(World& world);
    // Ends the selection drag and the bomb aiming of this side (the device changes hands).
    void release_local_input();

    void summarize(std::vector<std::string>& lines) const override;

    // ---- run-time state (registered for inspection) ----
    std::vector<ObjectRef> allies;
    ObjectRef goldBar;
    ObjectRef deployWarning1;
    ObjectRef deployWarning2;
    ObjectRef killList;
    int pendingOrders = 0;   // deployments sent to another game and not yet answered
    float pendingGold = 0;   // their prices

protected:
    Flags flags() const override;
    const char* command_name() const override { return "CharacterManagerMultiplayer"; }
    const std::vector<ObjectRef>& own_units() const override { return allies; }
    void mark_selected(SceneObject& unit, bool on) const override;
    void kill(SceneObject& unit) const override;
    bool affordable(const troop& t) const override { return spendableGold() >= static_cast<float>(t.troopCosts); }
    void label_button(SceneObject& b, size_t i) override;
    void handle_press(const RayHit& hit, const PressModes& modes) override;
    void detonate(Vec3 p) override;
    GuiStyle box_style() const override;

private:
    void deploy(Vec3 p);
    bool ground_below(Vec3 point, RayHit& hit);
    ObjectRef part(const std::string& name, bool hide);
    float gold_before_ = 0;  // at the end of the previous frame
    std::vector<int> pending_;  // pending orders by unit type
};

}  // namespace cs
