/*
 * Swaps listed colours for colour-blind-safe ones across a scene and back again. The table reads
 * the saved setting in awake, recolours existing objects in start, and repeats that when the
 * setting changes. Later objects ask the table themselves. No original colours are remembered:
 * turning back relies on matching the replacement colour, which is why validate restricts the
 * table.
 */
#include "game/levels/side_colours.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "engine/view/mesh.h"
#include "game/levels/settings.h"

namespace cs {

namespace {
// Colours are floats, so each channel may differ by this much and still count as equal.
constexpr float kSameColour = 1e-3f;

bool same_rgb(Color a, Color b) {
    return std::fabs(a.r - b.r) <= kSameColour && std::fabs(a.g - b.g) <= kSameColour &&
           std::fabs(a.b - b.b) <= kSameColour;
}

// `c`'s red, green and blue with the transparency `alpha`.
Color keeping_alpha(Color c, float alpha) { return {c.r, c.g, c.b, alpha}; }
}  // namespace

void SideColours::awake() { colourBlind = Settings::load().colourBlind; }

// The whole scene is there by the first frame; objects made later recolour themselves.
void SideColours::start() {
    if (colourBlind) recolour_scene(true);
}

std::string SideColours::validate() const {
    // Every pair is tested, including a swap with itself. If swap 0 turned red into orange and
    // swap 1 listed orange as usual, a second pass would change the orange again.
    for (size_t i = 0; i < swaps.size(); ++i)
        for (size_t j = 0; j < swaps.size(); ++j)
            if (same_rgb(swaps[i].colourBlind, swaps[j].usual))
                return fmt::format("swap {} turns a colour into the usual colour of swap {}, so the setting could "
                                   "not be turned back",
                                   i, j);
    return {};
}

Color SideColours::swapped(Color c, bool to_colour_blind) const {
    // The first matching swap wins and the result is not looked up again, so swaps do not chain.
    // Only red, green and blue change: with the header's example, (0.78, 0.12, 0.1) at alpha 0.5
    // becomes (0.95, 0.55, 0.08) at alpha 0.5.
    for (const ColourSwap& s : swaps) {
        if (to_colour_blind && same_rgb(c, s.usual)) return keeping_alpha(s.colourBlind, c.a);
        if (!to_colour_blind && same_rgb(c, s.colourBlind)) return keeping_alpha(s.usual, c.a);
    }
    return c;
}

Color SideColours::shade(Color usual) const { return colourBlind ? swapped(usual, true) : usual; }

void SideColours::recolour(SceneObject& root) const {
    // With the setting off there is nothing to do, because the objects arrive in their usual
    // colours.
    if (colourBlind) recolour(root, true);
}

void SideColours::recolour(SceneObject& root, bool to_colour_blind) const {
    auto turn = [&](Color c) { return swapped(c, to_colour_blind); };
    for (const auto& c : root.components()) {
        if (auto* mesh = dynamic_cast<MeshShape*>(c.get())) {
            mesh->color = turn(mesh->color);
        } else if (auto* image = dynamic_cast<UiImage*>(c.get())) {
            image->color = turn(image->color);
        } else if (auto* picture = dynamic_cast<UiPicture*>(c.get())) {
            picture->color = turn(picture->color);
        } else if (auto* bar = dynamic_cast<UiSlider*>(c.get())) {
            // A slider has three fill colours, and each is matched on its own.
            bar->fill_empty = turn(bar->fill_empty);
            bar->fill_half = turn(bar->fill_half);
            bar->fill_full = turn(bar->fill_full);
        }
    }
    for (SceneObject* child : root.children()) recolour(*child, to_colour_blind);
}

void SideColours::recolour_scene(bool to_colour_blind) {
    if (swaps.empty()) return;
    // Starts only at objects without a parent, since recolour walks down to the children itself.
    for (SceneObject* o : world().objects())
        if (!o->parent()) recolour(*o, to_colour_blind);
}

void SideColours::set_colour_blind(bool on) {
    // Repeated calls with the same value skip the walk over the scene; other settings' changes
    // also end up here.
    if (on == colourBlind) return;
    colourBlind = on;
    recolour_scene(on);
}

SideColours* SideColours::of(const World& world) { return world.find_first<SideColours>(); }

Color SideColours::shade(const World& world, Color usual) {
    const SideColours* table = of(world);
    return table ? table->shade(usual) : usual;
}

// The style is taken by value, so the caller's own copy keeps its usual colours.
GuiStyle SideColours::shade(const World& world, GuiStyle style) {
    style.color = shade(world, style.color);
    style.border_color = shade(world, style.border_color);
    return style;
}

void SideColours::setting_changed(World& world, bool colour_blind) {
    for (SideColours* table : world.find_all<SideColours>()) table->set_colour_blind(colour_blind);
}

void SideColoured::awake() {
    // A copy coloured here and again by the table's start pass is unharmed, as a replacement
    // colour matches no usual one.
    if (const SideColours* table = SideColours::of(world())) table->recolour(object());
}

}  // namespace cs
