#pragma once
// The interface font: a TrueType face baked once into a coverage atlas for the code points the
// game's texts use (ASCII, Latin-1 and Latin Extended-A letters, the common punctuation such as
// dashes, quotes and the ellipsis, the minus and multiplication signs, arrows), and the layout of
// a text item into glyph quads. A code point the atlas lacks, and each ill-formed UTF-8 part,
// shows as a hollow box the width of a digit. No graphics calls: the window renderer uploads the
// atlas and draws the quads, tests measure text with it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/view/draw_items.h"

namespace cs {

// The face the interface is drawn in (Debian's fonts-dejavu-core).
constexpr const char* kInterfaceFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// One textured quad of laid-out text, in screen pixels (origin bottom left), with its atlas
// coordinates (from the atlas' top left). Boxes for missing glyphs use the atlas' solid texel.
struct GlyphQuad {
    Rect rect;
    Vec2 uv0, uv1;  // uv0 at the rectangle's top left, uv1 at its bottom right
};

class Font {
public:
    // The code point ranges baked into the atlas, first and last of each.
    static const std::vector<std::pair<char32_t, char32_t>>& ranges();

    // Reads the face and bakes the atlas; false with `error` set to one line when it cannot.
    bool load(const std::string& ttf_path, std::string& error);

    int atlas_size() const { return atlas_size_; }
    // One coverage byte a texel, rows from the top; texel (0, 0) is solid.
    const std::vector<unsigned char>& atlas() const { return atlas_; }

    bool has_glyph(char32_t c) const { return glyphs_.count(c) != 0; }
    // How far the pen moves for this code point at this text size (pixels).
    float advance(char32_t c, float size) const;
    // The width of a line of text (UTF-8) at this size.
    float width(std::string_view text, float size) const;
    float line_height(float size) const;

    // The text of a screen item as labels show it: lines split at '\n' and wrapped at spaces
    // where wider than the rectangle, the block centred vertically, each line placed by the
    // item's alignment. Adds the quads to `out`.
    void layout(const ScreenItem& item, std::vector<GlyphQuad>& out) const;
    // The lines `layout` would draw (UTF-8), for measuring.
    std::vector<std::u32string> lines(const ScreenItem& item) const;

private:
    struct Glyph {
        float x0, y0, x1, y1;  // quad at bake size, from the pen on the baseline (y grows down)
        float s0, t0, s1, t1;
        float advance;
    };
    const Glyph* glyph(char32_t c) const;
    float advance_baked(char32_t c) const;
    float width_baked(std::u32string_view line) const;

    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<unsigned char> atlas_;
    int atlas_size_ = 0;
    float bake_pixels_ = 40;
    float ascent_ = 0, descent_ = 0;  // at bake size, descent negative
    float box_advance_ = 0;           // a missing glyph's box, at bake size
};

}  // namespace cs
