/*
 * Draws tagged objects as boxes over the minimap's layout rectangle. on_gui fetches that rectangle
 * and the interface scale, then marks runs once per tag, placing each object through map_point.
 * Castles go first, so units are drawn after them.
 */
#include "game/battle/battle_map.h"

#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "game/levels/side_colours.h"

namespace cs {

std::string BattleMap::validate() const {
    // map_point divides by both extents. The negated test refuses NaN as well as 0.
    if (!(area.width > 0) || !(area.height > 0)) return "area needs a width and a height above 0";
    if (!(markSize > 0)) return "markSize must be above 0";
    return {};
}

Vec2 BattleMap::map_point(Vec3 p) const {
    // The battle camera looks along -x: z runs from left to right, x from the top down.
    return {(p.z - area.y) / area.height, (p.x - area.x) / area.width};
}

void BattleMap::marks(const char* tag, float size, const GuiStyle& style, Rect screen) {
    const float h = world().screen_size().y;
    const GuiStyle shown = SideColours::shade(world(), style);
    for (const ObjectRef& o : world().find_all_with_tag(tag)) {
        Vec2 f = map_point(o->position());
        if (f.x < 0 || f.x > 1 || f.y < 0 || f.y > 1) continue;
        // The layout rectangle counts y from the bottom, the boxes from the top: on a screen 1080
        // high, y 20 and height 200 put the map's top at 860.
        const float x = screen.x + f.x * screen.width, y = (h - screen.y - screen.height) + f.y * screen.height;
        world().service<Gui>().box({x - size * 0.5f, y - size * 0.5f, size, size}, "", shown);
    }
}

void BattleMap::on_gui() {
    const auto* layout = object().get_component<UiLayout>();
    if (!layout) return;
    const Rect r = layout->screen_rect();
    const float k = ui_scale(object());
    marks("Player Castle", 2 * markSize * k, playerCastleStyle, r);
    marks("Enemy Castle", 2 * markSize * k, enemyCastleStyle, r);
    marks("Knight", markSize * k, playerStyle, r);
    marks("Enemy", markSize * k, enemyStyle, r);
}

}  // namespace cs
