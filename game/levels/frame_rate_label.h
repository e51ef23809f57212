#pragma once
// The frame-rate display the settings switch on: its object's label shows the frames per second
// of real time, averaged over each half second; empty while the setting is off.

#include <string>

#include "engine/core/behaviour.h"

namespace cs {

class FrameRateLabel : public Behaviour {
public:
    std::string format = "{fps} FPS";  // "{fps}" is replaced

    void start() override;
    void update() override;

private:
    bool on_ = false;
    float seconds_ = 0;
    int frames_ = 0;
};

}  // namespace cs
