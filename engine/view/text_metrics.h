#pragma once
// How wide a line of interface text is drawn: the window renderer hands over its font's advances
// when it starts; without one (headless) the width is an estimate of the same order, so layout
// that depends on it (a text field's caret and scrolling) works the same way either way.
//
// Measured widths cover the printable ASCII characters, all a text field takes.

#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace cs {

class TextMetrics : public Service {
public:
    explicit TextMetrics(World&) {}

    // The width in pixels of one line of text drawn at `size` pixels.
    float width(std::string_view line, float size) const;
    // The drawing font's advance of each character from " " to "~" (95 of them) at `font_size`
    // pixels; an empty list goes back to the estimate.
    void set_advances(std::vector<float> advances, float font_size);
    // Whether the widths are the drawing font's own.
    bool measured() const { return !advances_.empty(); }

    // The estimate: each character half again as tall as it is wide.
    static constexpr float kEstimatedAdvance = 0.6f;  // of the text size

private:
    std::vector<float> advances_;
    float font_size_ = 1;
};

// The width of a line with the world's text metrics (the estimate when it has none).
float text_width(const World& world, std::string_view line, float size);

}  // namespace cs
