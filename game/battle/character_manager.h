#pragma once
// The player's command post in the single-player battle: the purse and the class-level members
// the battle's behaviours share. Lives on the scene object "Manager".

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/field_traits.h"
#include "engine/core/notification.h"
#include "engine/core/summary.h"

namespace cs {

class CharacterManager : public Behaviour, public SummaryProvider {
public:
    // ---- settings ----
    int startGold = 0;
    int gold = 0;  // the purse; overwritten at start-up

    // ---- class-level members ----
    static Ref<CharacterManager> Instance;
    static Notification OnInstance;  // raised once at the end of start-up
    static bool selectionMode;
    static ObjectRef target;         // the move-order marker
    static Vec3 clickedPos;          // the ground point of the latest move order

    void awake() override;
    void start() override;

    // Adds gold and shows "+qty" on the added-gold label for 0.7 seconds of game time.
    void AddGold(int qty);
    Routine AddedGoldText(int qty);

    void summarize(std::vector<std::string>& lines) const override;

    // ---- run-time state ----
    ObjectRef addedGoldText;
    ObjectRef characterParent;
    int goldEarned = 0;  // everything AddGold added in this battle
};

}  // namespace cs
