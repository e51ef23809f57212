#pragma once
// What the army commands of both battles share: the unit buttons and the chosen unit type, the
// bomb (its load, the aim with its ground ring, a finger that drops it where it lifts, the blast),
// the selection box and selection mode, the gold and deploy-mode warnings and the gold shown.
// CharacterManager (single-player) and CharacterManagerMultiplayer (one two-player side) derive
// from it and keep what their battles do differently: the purse, where and how a unit is
// deployed, who the bomb's blast is for, kills. The fields keep the names scenes and dumps use;
// each derived class registers them under its own type.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/field_traits.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "game/shared/troop.h"

namespace cs {

struct RayHit;

class ArmyCommandCore : public Behaviour {
public:
    // ---- settings ----
    GuiStyle rectangleStyle;       // look of the selection box
    Template newUnitEffect;        // spawned where a unit is deployed
    std::string cursorTexture;     // pointer cursor outside selection mode
    std::string cursorTexture1;    // pointer cursor in selection mode
    bool highlightSelectedButton = false;
    Color buttonHighlight;         // outline colour of the chosen unit's button
    Template button;               // one unit button: image, outline, a label among its children
    float buttonSpacing = 0;       // reference pixels between neighbouring unit buttons
    float bombLoadingSpeed = 0;    // load per second of game time, as a fraction of a full load
    float BombRange = 0;           // enemies within half of it die; the aiming cone in degrees
    Template bombExplosion;
    std::vector<Troop> troops;     // unit types on sale, in button order

    // Turns selection mode on or off (selection button, key "space", the on-screen controls).
    virtual void selectCharacters() = 0;
    // Chooses the unit type to deploy (the unit buttons) and moves the outline to its button.
    void selectUnit(int unit);
    // Starts aiming the bomb (the bomb button, clickable only while fully loaded).
    void placeBomb();
    // Shows "gold warning" for 2 seconds of game time, unless it is already shown.
    Routine GoldWarning();
    // Shows "deploy hint" for as long as the gold warning shows, after a tap on the ground that
    // did nothing because deploy mode was off.
    Routine DeployHint();

    // ---- run-time state (registered for inspection) ----
    Vec2 mouseDownPos;     // where the selection drag began (screen pixels)
    Vec2 mouseLastPos;     // the latest pointer position of the drag
    bool visible = false;  // the selection box is drawn
    bool isDown = false;   // a selection drag is in progress
    int selectedUnit = 0;
    ObjectRef goldText;
    ObjectRef goldWarning;
    ObjectRef deployHint;  // optional content: without it no hint shows
    ObjectRef characterList;
    ObjectRef selectButton;
    ObjectRef bombLoadingBar;
    ObjectRef bombButton;
    float bombProgress = 0;
    bool isPlacingBomb = false;
    bool bombTouchAim = false;  // a finger is down aiming the bomb; it drops on release
    ObjectRef bombRange;
    int deployed = 0;  // units deployed in this battle

protected:
    // The class-level flags this command shares with the on-screen controls of its battle.
    struct Flags {
        const char* controls;     // name of the on-screen controls' scene object
        bool* selectionMode;      // a press on the ground starts a selection box or a move order
        bool* deployMode;         // with the controls present, a press on the ground deploys
        bool* selectionModeMove;  // a press sends selected units instead of starting a box
        bool* camEnabled;         // the controls may pan the camera
        ObjectRef* target;        // the move-order marker
    };
    // How a press on the world is to be read.
    struct PressModes {
        bool over_ui = false;
        bool selection = false;
        bool controls = false;     // the on-screen controls are present
        bool deploy_mode = false;  // their deploy mode
        bool touch = false;        // the press is a finger's
    };

    // ---- what each command says for itself ----
    virtual Flags flags() const = 0;
    virtual const char* command_name() const = 0;  // the start of its log lines
    virtual const std::vector<ObjectRef>& own_units() const = 0;
    virtual void mark_selected(SceneObject& unit, bool on) const = 0;
    virtual void kill(SceneObject& unit) const = 0;
    virtual bool affordable(const Troop& t) const = 0;
    // Writes the unit button's label (and whatever else it shows) for entry `i`.
    virtual void label_button(SceneObject& b, size_t i) = 0;
    // A press on the world this frame, read with `modes`.
    virtual void handle_press(const RayHit& hit, const PressModes& modes) = 0;
    // The bomb lands at `point`.
    virtual void detonate(Vec3 point) = 0;
    virtual Vec2 hot_spot(const std::string& image) const;
    virtual GuiStyle box_style() const { return rectangleStyle; }

    // ---- the shared steps ----
    template <class T>
    static T* component_on(const ObjectRef& r) {
        SceneObject* o = r.get();
        return o ? o->get_component<T>() : nullptr;
    }
    // One button per entry of `troops` under `characterList`, each named by its index.
    void build_unit_buttons();
    // Moves the layout of the button at `index` of the row along by the row's spacing, on every shape.
    void place_in_row(UiLayout& layout, size_t index) const;
    // Loads the bomb by the frame's time and shows the load on the bar and the bomb button.
    void load_bomb();
    // Puts an out-of-range `selectedUnit` back to the first unit type, with a log line.
    void keep_chosen_unit_valid();
    const Troop& chosen() const { return troops[static_cast<size_t>(selectedUnit)]; }
    // This frame's pointer: presses (handle_press), a finger lifting off the aimed bomb, the aim
    // indicator and the selection drag.
    void take_pointer();
    // The keys: "x" held clears the selection of the own units, "space" toggles selection mode.
    void take_keys();
    PressModes pointer_modes(bool over_ui) const;
    // The common part of a press on the world: the gold warning when the chosen type is too dear,
    // the deploy hint when only deploy mode stops it, and whether the press may deploy.
    bool press_may_deploy(const RayHit& hit, const PressModes& modes);
    // The bomb's part of a press: a drop (on a finger's lifting), or a cancel on the interface.
    void press_bomb(const RayHit& hit, const PressModes& modes);
    // The explosion at `point` and the death of every unit tagged `enemy_tag` within reach.
    void blast(Vec3 point, const std::string& enemy_tag);
    // After a drop: the load back to 0, aiming over and the indicator hidden.
    void spend_bomb();
    void cancel_aim();
    void toggle_selection();
    // The selection box of the GUI pass, adding the own units inside it to the selection.
    void draw_selection_box();
    void show_gold(const std::string& text);
    void tint_unit_buttons();
    void set_cursor(const std::string& image);
    Routine show_for(ObjectRef part, double seconds, bool unless_shown);

private:
    double bombLoad = 0;  // bombProgress as it adds up, in double precision
    void aim_at(Vec3 point);
};

}  // namespace cs
