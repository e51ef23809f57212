/*
 * Queues the boxes drawn during a frame and turns them, in call order, into screen items or a
 * dump; begin_frame() must run before the frame's first box(), since it discards what is queued.
 */
#include "engine/ui/gui.h"

namespace cs {

void Gui::box(Rect gui_rect, const std::string& text, const GuiStyle& style) {
    frame_ = world_.time().frame;
    commands_.push_back({gui_rect, text, style});
}

void Gui::begin_frame() {
    commands_.clear();
    frame_ = world_.time().frame;
}

void Gui::describe(float screen_height, float d, ScreenItems& out) const {
    for (const GuiCommand& c : commands_) {
        // Flips y: on a screen 600 high, a box at y 10 with height 20 lands at 570.
        Rect r = to_screen(c.rect, screen_height);
        out.quad(r, c.style.color);
        if (c.style.border > 0) out.frame(r, c.style.border * d, c.style.border_color);
        if (!c.text.empty()) out.text(r, c.style.text_tint, c.text, static_cast<float>(c.style.text_size) * d, c.style.align);
    }
}

void Gui::snapshot(Data& out) const {
    Data boxes = Data::list();
    for (const auto& c : commands_)
        boxes.push_back({{"rect", FieldTraits<Rect>::write(c.rect)},
                         {"text", c.text},
                         {"style", FieldTraits<GuiStyle>::write(c.style)}});
    out["gui"] = {{"frame", frame_}, {"boxes", std::move(boxes)}};
}

}  // namespace cs
