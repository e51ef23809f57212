#pragma once
// The splash screen, the first scene of a run: after 8 seconds it asks the ad service for an
// app-open ad and half a second later loads the main menu.

#include "engine/core/behaviour.h"

namespace cs {

class SplashScreen : public Behaviour {
public:
    void start() override;
    Routine Splash();
};

}  // namespace cs
