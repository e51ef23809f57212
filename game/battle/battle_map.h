#pragma once
// The minimap's picture: both castles and both armies as small boxes in the GUI pass, over the
// rectangle of the minimap's own interface layout. The battle ground's `area` (world x and z)
// maps onto it as the battle camera sees the field: the player's side on the left.

#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/ui/gui.h"

namespace cs {

class BattleMap : public Behaviour {
public:
    // ---- settings ----
    Rect area;           // world x from area.x over area.width, world z from area.y over area.height
    float markSize = 4;  // pixels of a unit's box; castle pieces are twice as large
    GuiStyle playerStyle, enemyStyle, playerCastleStyle, enemyCastleStyle;

    void on_gui() override;
    std::string validate() const override;

    // Where a world point lies on the map, as fractions of its width (from the left) and
    // height (from the top).
    Vec2 map_point(Vec3 world_point) const;

private:
    void marks(const char* tag, float size, const GuiStyle& style, Rect screen);
};

}  // namespace cs
