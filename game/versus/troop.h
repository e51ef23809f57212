#pragma once
// One unit type on sale in a two-player side's army command: what it deploys, its price, its
// button image, and the button built for it at start-up.

#include <string>

#include "engine/core/field_traits.h"
#include "engine/ui/widgets.h"

namespace cs {

struct troop {
    Template deployableTroops;  // the unit spawned on deployment (it carries a CharacterMultiplayer)
    int troopCosts = 0;         // price in gold
    std::string buttonImage;    // sprite shown on the unit's button
    Ref<UiButton> button;       // the button made for this entry at start-up

    static void describe(RecordFields<troop>& f) {
        f.field("deployableTroops", &troop::deployableTroops)
            .field("troopCosts", &troop::troopCosts)
            .field("buttonImage", &troop::buttonImage)
            .field("button", &troop::button, false);
    }
};

}  // namespace cs
