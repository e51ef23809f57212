#pragma once
// One unit type on sale in the army command: what it deploys, its price, its button image, and
// the button built for it at start-up.

#include <string>

#include "engine/core/field_traits.h"
#include "engine/ui/widgets.h"

namespace cs {

struct Troop {
    Template deployableTroops;  // the unit spawned on deployment (it carries a Character)
    int troopCosts = 0;         // price in gold
    std::string buttonImage;    // sprite shown on the unit's button
    Ref<UiButton> button;       // the button made for this entry at start-up

    static void describe(RecordFields<Troop>& f) {
        f.field("deployableTroops", &Troop::deployableTroops)
            .field("troopCosts", &Troop::troopCosts)
            .field("buttonImage", &Troop::buttonImage)
            .field("button", &Troop::button, false);
    }
};

}  // namespace cs
