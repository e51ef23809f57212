#pragma once
// The player's command post in the single-player battle: the purse, the unit buttons and
// deployment, the selection box, the bomb, and the class-level members the battle's behaviours
// share. Lives on the scene object "Manager".

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/template.h"
#include "engine/core/notice.h"
#include "engine/core/summary.h"
#include "engine/ui/gui.h"
#include "game/battle/troop.h"
#include "game/shared/battle_state.h"

namespace cs {

struct RayHit;

class CharacterManager : public Behaviour, public SummaryProvider, public ArmyCommand, public ArmyCommandFlags {
public:
    // ---- settings ----
    int startGold = 0;
    GuiStyle rectangleStyle;       // look of the selection box
    Template newUnitEffect;        // spawned where a unit is deployed
    std::string cursorTexture;     // pointer cursor outside selection mode
    std::string cursorTexture1;    // pointer cursor in selection mode
    Vec2 cursorHotSpot;            // where the point is in each image: pixels from its top left
    Vec2 cursorHotSpot1;
    bool highlightSelectedButton = false;
    Color buttonHighlight;         // outline colour of the chosen unit's button
    Template button;               // one unit button: image, outline, a label among its children
    float buttonSpacing = 0;       // reference pixels between neighbouring unit buttons
    float bombLoadingSpeed = 0;    // load per second of game time, as a fraction of a full load
    float BombRange = 0;           // enemies within half of it die; the aiming cone in degrees
    Template bombExplosion;
    Template rewardNotice;         // the rising "+30" over a killed enemy (optional)
    std::vector<Troop> troops;     // unit types on sale, in button order
    int gold = 0;                  // the purse; overwritten at start-up

    // ---- class-level members ----
    static Ref<CharacterManager> Instance;
    static Notice<> OnInstance;  // raised once at the end of start-up
    static ObjectRef target;         // the move-order marker
    static Vec3 clickedPos;          // the ground point of the latest move order

    void awake() override;
    void start() override;
    void update() override;
    void on_gui() override;
    std::string validate() const override;

    // Adds gold and shows "+qty" on the added-gold label for 0.7 seconds of game time.
    void AddGold(int qty);
    // Shows the reward rising over the point where it was earned (with rewardNotice set).
    void ShowReward(Vec3 where, int qty);
    Routine AddedGoldText(int qty);
    // Turns selection mode on or off (selection button, key "space", the on-screen controls).
    void selectCharacters() override;
    // Chooses the unit type to deploy (the unit buttons) and moves the outline to its button.
    void selectUnit(int unit);
    // Starts aiming the bomb (the bomb button, clickable only while fully loaded).
    void placeBomb();
    // Builds one button per entry of `troops` under "Character buttons".
    void addCharacterButtons();
    // Shows "gold warning" for 2 seconds of game time, unless it is already shown.
    Routine GoldWarning();
    // Shows "deploy hint" for as long as the gold warning shows, after a tap on the ground that
    // did nothing because deploy mode was off.
    Routine DeployHint();

    void summarize(std::vector<std::string>& lines) const override;

    // ---- run-time state (registered for inspection) ----
    Vec2 mouseDownPos;  // where the selection drag began (screen pixels)
    Vec2 mouseLastPos;  // the latest pointer position of the drag
    bool visible = false;  // the selection box is drawn
    bool isDown = false;   // a selection drag is in progress
    std::vector<ObjectRef> knights;  // the player's units, re-read every frame
    int selectedUnit = 0;
    ObjectRef goldText;
    ObjectRef goldWarning;
    ObjectRef deployHint;
    ObjectRef addedGoldText;
    ObjectRef characterList;
    ObjectRef characterParent;
    ObjectRef selectButton;
    ObjectRef bombLoadingBar;
    ObjectRef bombButton;
    float bombProgress = 0;
    bool isPlacingBomb = false;
    bool bombTouchAim = false;  // a finger is down aiming the bomb; it drops on release
    ObjectRef bombRange;
    int goldEarned = 0;  // everything AddGold added in this battle
    int deployed = 0;    // units deployed in this battle

private:
    double bombLoad = 0;  // bombProgress as it adds up, in double precision

    void load_bomb();
    void handle_press(bool over_ui, const RayHit& hit);
    void deploy(const RayHit& hit);
    void detonate(const RayHit& hit);
    ObjectRef find_part(const std::string& name, bool hide);
    void set_cursor(const std::string& image);
};

}  // namespace cs
