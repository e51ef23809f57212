#pragma once
// Side colours that players who tell red from green and brown poorly can still tell apart: with
// the setting "colourblind" on, every colour of the red side that the scene's table lists shows
// as its orange counterpart (blue / orange instead of blue / red); off, the colours are as the
// content and the code give them.
//
// One `SideColours` per battle scene holds the table. It recolours the scene when it loads and
// whenever the setting changes; objects spawned later recolour themselves through a
// `SideColoured` on their template; code that sets a side's colour asks `shade`.
//
// In data:
//   {"type": "SideColours", "swaps": [{"usual": [0.78, 0.12, 0.1], "colourBlind": [0.95, 0.55, 0.08]}]}
// Colours are matched on red, green and blue; each keeps its own transparency. A colour-blind
// colour must be none of the table's usual ones, and is best used nowhere else in the content
// (turning the setting off turns it back).

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/field_traits.h"
#include "engine/core/math.h"
#include "engine/ui/gui.h"

namespace cs {

class SceneObject;
class World;

struct ColourSwap {
    Color usual;        // a colour of the red side as the content or the code gives it
    Color colourBlind;  // what it shows as with the setting on

    static void describe(RecordFields<ColourSwap>& f) {
        f.field("usual", &ColourSwap::usual).field("colourBlind", &ColourSwap::colourBlind);
    }
};

class SideColours : public Behaviour {
public:
    // ---- settings ----
    std::vector<ColourSwap> swaps;

    // ---- run-time state ----
    bool colourBlind = false;  // the setting, read when the scene loads

    void awake() override;
    void start() override;
    std::string validate() const override;

    // The colour to show for a side colour `usual` (as the content or the code gives it).
    Color shade(Color usual) const;
    // Recolours the meshes and widgets of `root` and everything below it, given in their usual
    // colours, for the setting now.
    void recolour(SceneObject& root) const;
    // Switches the setting and recolours the whole scene.
    void set_colour_blind(bool on);

    // The scene's table; nullptr where there is none.
    static SideColours* of(const World& world);
    // `usual` as the scene shows it: unchanged in a scene without a table.
    static Color shade(const World& world, Color usual);
    // A box style drawn in a side's colours, as the scene shows it.
    static GuiStyle shade(const World& world, GuiStyle style);
    // The setting was changed: every table of the world recolours its scene.
    static void setting_changed(World& world, bool colour_blind);

private:
    // `c` turned to its colour-blind-safe colour, or back to its usual one.
    Color swapped(Color c, bool to_colour_blind) const;
    void recolour(SceneObject& root, bool to_colour_blind) const;
    void recolour_scene(bool to_colour_blind);
};

// On a template whose copies show side colours: a copy recolours itself when it is made.
class SideColoured : public Behaviour {
public:
    void awake() override;
};

}  // namespace cs
