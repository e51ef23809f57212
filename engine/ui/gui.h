#pragma once
// The immediate-mode GUI pass: behaviours draw boxes from Behaviour::on_gui(), the renderer draws
// the boxes of the frame after the pass, and a dump lists them under "gui".
//
// GUI coordinates are pixels with the origin at the top left and y growing downwards (unlike
// screen points). The commands are cleared at the start of every frame, so they are always the
// boxes of the latest frame.

#include <string>
#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/view/draw_items.h"
#include "engine/view/text_align.h"

namespace cs {

// The look of a box, read from data as an object whose fields may each be left out.
struct GuiStyle {
    std::string background;             // sprite name; empty for a plain fill
    Color color{1, 1, 1, 0.25f};        // fill (or background tint)
    Color border_color{1, 1, 1, 1};
    float border = 1;                   // border width in pixels
    Color text_tint = Color::white();
    int text_size = 14;
    TextAlign align = TextAlign::center;
    static void describe(RecordFields<GuiStyle>& f) {
        f.field("background", &GuiStyle::background, false)
            .field("color", &GuiStyle::color, false)
            .field("borderColor", &GuiStyle::border_color, false)
            .field("border", &GuiStyle::border, false)
            .field("textTint", &GuiStyle::text_tint, false)
            .field("textSize", &GuiStyle::text_size, false)
            .field("align", &GuiStyle::align, false);
    }
};

struct GuiCommand {
    Rect rect;  // GUI coordinates
    std::string text;
    GuiStyle style;
};

class Gui : public Service {
public:
    explicit Gui(World& world) : world_(world) {}

    void box(Rect gui_rect, const std::string& text, const GuiStyle& style = {});
    const std::vector<GuiCommand>& commands() const { return commands_; }
    // The frame the commands belong to.
    uint64_t frame() const { return frame_; }

    // A GUI rectangle as a screen rectangle (origin bottom left) on a screen of height h.
    static Rect to_screen(Rect gui_rect, float screen_height) {
        return {gui_rect.x, screen_height - gui_rect.y - gui_rect.height, gui_rect.width, gui_rect.height};
    }

    // This frame's boxes as screen items on a screen of `screen_height`, borders and text scaled
    // by `pixel_density`.
    void describe(float screen_height, float pixel_density, ScreenItems& out) const;

    void begin_frame() override;
    void snapshot(Data& out) const override;

private:
    World& world_;
    std::vector<GuiCommand> commands_;
    uint64_t frame_ = 0;
};

}  // namespace cs
