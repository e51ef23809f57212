#pragma once
// What the single-player battle and its on-screen controls share: the class-level flags of the
// battle manager, the army command and the controls, and the one operation each of the army
// command and the controls calls on the other. game/battle and game/controls both include this header and neither
// includes the other. The classes that own the flags inherit them, so they keep their names
// (Manager::victory, CharacterManager::selectionMode, Mobile::deployMode).

namespace cs {

// The battle manager's flags. They live for the whole run; the battle manager resets them at
// every battle start.
struct BattleFlags {
    static int enemiesKilled;  // +1 for each enemy unit that dies
    static bool gameOver;      // the battle is lost or given up
    static bool victory;       // the battle is won
};

// The army command's flag.
struct ArmyCommandFlags {
    static bool selectionMode;  // a press on the ground starts a selection box or a move order
};

// The on-screen controls' flags: what a tap on the battle ground means while the controls are
// present.
struct ControlsFlags {
    static bool camEnabled;         // the arrow buttons may pan the camera
    static bool deployMode;         // a press on the ground deploys
    static bool selectionModeMove;  // a press sends selected units instead of starting a box
};

// The army command as the controls see it; the command post on "Manager" implements it.
class ArmyCommand {
public:
    virtual ~ArmyCommand() = default;
    // Turns selection mode on or off.
    virtual void selectCharacters() = 0;
};

// The on-screen controls as the army command sees them; the controls on "Mobile" implement it.
class BattleControls {
public:
    virtual ~BattleControls() = default;
    // Switches deploy mode; turning it on ends selection mode.
    virtual void toggleDeployMode() = 0;
};

}  // namespace cs
