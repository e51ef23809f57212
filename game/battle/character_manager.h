#pragma once
// The player's command post in the single-player battle: the purse, deployment, the bomb's blast
// on the enemy, and the class-level members the battle's behaviours share; the unit buttons, the
// bomb, the selection box and the warnings are the army command core's. Lives on the scene object
// "Manager".

#include <string>
#include <vector>

#include "engine/core/notice.h"
#include "engine/core/summary.h"
#include "game/shared/army_command_core.h"
#include "game/shared/battle_state.h"

namespace cs {

class CharacterManager : public ArmyCommandCore, public SummaryProvider, public ArmyCommand, public ArmyCommandFlags {
public:
    // ---- settings (besides the core's) ----
    int startGold = 0;
    Vec2 cursorHotSpot;            // where the point is in each image: pixels from its top left
    Vec2 cursorHotSpot1;
    Template rewardNotice;         // the rising "+30" over a killed enemy (optional)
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
    // Builds one button per entry of `troops` under "Character buttons".
    void addCharacterButtons();

    void summarize(std::vector<std::string>& lines) const override;

    // ---- run-time state (registered for inspection) ----
    std::vector<ObjectRef> knights;  // the player's units, kept as the "Knight" tag's shown list
    ObjectRef addedGoldText;
    ObjectRef characterParent;
    int goldEarned = 0;  // everything AddGold added in this battle

protected:
    Flags flags() const override;
    const char* command_name() const override { return "CharacterManager"; }
    const std::vector<ObjectRef>& own_units() const override { return knights; }
    void mark_selected(SceneObject& unit, bool on) const override;
    void kill(SceneObject& unit) const override;
    bool affordable(const Troop& t) const override { return t.troopCosts <= gold; }
    void label_button(SceneObject& b, size_t i) override;
    void handle_press(const RayHit& hit, const PressModes& modes) override;
    void detonate(Vec3 point) override;
    Vec2 hot_spot(const std::string& image) const override;

private:
    void deploy(const RayHit& hit);
    // Reads `knights` again when the tag's shown list may have changed since the last read.
    void read_knights();
    ObjectRef find_part(const std::string& name, bool hide);

    bool knights_read_ = false;
    uint32_t knight_tag_ = 0;
    uint64_t knights_version_ = 0;  // the tag's version when `knights` was read
};

}  // namespace cs
