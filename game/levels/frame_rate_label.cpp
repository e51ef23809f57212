/*
 * Counts frames until at least half a second of real time has passed, then writes the rounded
 * average to the label and starts again.
 */
#include "game/levels/frame_rate_label.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/levels/settings.h"

namespace cs {

namespace {
constexpr float kAveragedSeconds = 0.5f;
}  // namespace

void FrameRateLabel::start() {
    // Read once, so a later change shows only after the next start().
    on_ = Settings::load().showFps;
    if (auto* l = object().get_component<UiLabel>()) l->text.clear();
}

void FrameRateLabel::update() {
    if (!on_) return;
    seconds_ += world().time().real_delta;
    ++frames_;
    if (seconds_ < kAveragedSeconds) return;
    // 31 frames in 0.51 s give 60.8, shown as 61.
    const int fps = static_cast<int>(std::lround(static_cast<float>(frames_) / seconds_));
    seconds_ = 0;
    frames_ = 0;
    if (auto* l = object().get_component<UiLabel>()) {
        std::string text = format;
        if (size_t at = text.find("{fps}"); at != std::string::npos) text.replace(at, 5, std::to_string(fps));
        l->text = text;
    }
}

}  // namespace cs
