/*
 * Builds the list of screen items; filled shapes go through quad, which drops what would not show.
 */
#include "engine/view/draw_items.h"

namespace cs {

void ScreenItems::quad(Rect r, Color c) {
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    items.push_back({ScreenItem::Kind::quad, r, c});
}

void ScreenItems::image(Rect r, Color c, const std::string& sprite, float share) {
    // quad may add nothing, so the size is compared before back() is touched; otherwise the sprite
    // would land on an earlier item.
    size_t before = items.size();
    // The rectangle itself is cut: a share of 0.25 of 200 pixels is 50 wide.
    quad({r.x, r.y, r.width * share, r.height}, c);
    if (sprite.empty() || items.size() == before) return;
    items.back().sprite = sprite;
    items.back().fill = share;
}

void ScreenItems::picture(Rect r, Color c, std::shared_ptr<const Texture> texture) {
    size_t before = items.size();
    quad(r, c);
    if (texture && items.size() > before) items.back().texture = std::move(texture);
}

void ScreenItems::frame(Rect r, float w, Color c) {
    quad({r.x, r.y, r.width, w}, c);
    quad({r.x, r.y + r.height - w, r.width, w}, c);
    // The side strips leave out the corners, which the first two already cover; overlaps would
    // look darker in a translucent colour.
    quad({r.x, r.y + w, w, r.height - 2 * w}, c);
    quad({r.x + r.width - w, r.y + w, w, r.height - 2 * w}, c);
}

void ScreenItems::text(Rect r, Color c, const std::string& t, float size, TextAlign align) {
    ScreenItem item{ScreenItem::Kind::text, r, c, t, size, align};
    items.push_back(std::move(item));
}

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color with_alpha(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

}  // namespace cs
