#pragma once
// The on-screen controls' class-level flags, shared with the army command and the units.

namespace cs {

class Mobile {
public:
    static bool camEnabled;         // the camera may be turned by touch
    static bool deployMode;         // a press on the ground deploys (with the controls present)
    static bool selectionModeMove;  // a press sends selected units instead of starting a box
};

}  // namespace cs
