/*
 * Bakes a TrueType face into one coverage atlas, then measures text and lays it out as textured
 * quads. load packs the glyphs at a fixed size and stores their metrics; the measuring methods and
 * layout scale those by text size over bake size, so load has to succeed first. layout breaks the
 * text with lines and places the result in the item's rectangle. Code points outside the atlas get
 * a box of fixed advance in both measuring and drawing, so widths agree with what is drawn.
 */
#include "engine/render/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/files.h"
#include "engine/core/utf8.h"

namespace cs {

namespace {
// A text size of 20 draws the baked glyphs at a scale of 20 / 40 = 0.5.
constexpr float kBakePixels = 40;  // glyphs are baked at this size and scaled to the text's
constexpr int kAtlasSize = 1024;
// The solid texels fill two of these rows; the rest is a gap that keeps filtering from mixing them
// with glyphs.
constexpr int kReservedRows = 4;  // the atlas' top rows hold the solid texels, not glyphs
}  // namespace

// Both ends of a range are included, so a single character is written as the same value twice.
const std::vector<std::pair<char32_t, char32_t>>& Font::ranges() {
    static const std::vector<std::pair<char32_t, char32_t>> r = {
        {0x20, 0x7E},      // ASCII
        {0xA0, 0xFF},      // Latin-1: accented letters, ×, ÷, °, £, ©, « »
        {0x100, 0x17F},    // Latin Extended-A: the letters of central European languages
        {0x2010, 0x2027},  // dashes, quotes, bullet, ellipsis
        {0x2030, 0x203A},  // per mille, primes, single guillemets
        {0x20AC, 0x20AC},  // euro
        {0x2122, 0x2122},  // trade mark
        {0x2190, 0x2195},  // arrows
        {0x2212, 0x2212},  // minus
        {0x2713, 0x2717},  // check and cross marks
        {0x25A0, 0x25A1},  // squares
        {0x25B2, 0x25BC},  // triangles (play, up, down)
    };
    return r;
}

bool Font::load(const std::string& ttf_path, std::string& error) {
    std::string file;
    read_file(ttf_path, file);
    // stb_truetype keeps a pointer into these bytes, so the buffer has to outlive the last use of
    // info.
    std::vector<unsigned char> ttf(file.begin(), file.end());
    stbtt_fontinfo info;
    // The empty test comes first because the offset lookup already reads the font's header.
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = fmt::format("cannot read the font {}", ttf_path);
        return false;
    }
    bake_pixels_ = kBakePixels;
    atlas_size_ = kAtlasSize;
    atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);

    // Only code points the face has are baked; the rest show as boxes.
    std::vector<int> points;
    for (auto [first, last] : ranges())
        for (char32_t c = first; c <= last; ++c)
            if (stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0) points.push_back(static_cast<int>(c));
    std::vector<stbtt_packedchar> packed(points.size());
    stbtt_pack_range range{};
    range.font_size = kBakePixels;
    // With a list of code points set, stb packs exactly those, and packed[i] belongs to points[i].
    range.array_of_unicode_codepoints = points.data();
    range.num_chars = static_cast<int>(points.size());
    range.chardata_for_range = packed.data();

    stbtt_pack_context pc;
    // The packer sees an area that begins below the reserved rows, so its y values are 4 too small
    // for the full atlas. The t coordinates add them back: a packed y0 of 0 becomes 4 / 1024.
    unsigned char* area = atlas_.data() + static_cast<size_t>(kReservedRows) * kAtlasSize;
    if (!stbtt_PackBegin(&pc, area, kAtlasSize, kAtlasSize - kReservedRows, kAtlasSize, 1, nullptr)) {
        error = "cannot bake the font atlas";
        return false;
    }
    const int all_packed = stbtt_PackFontRanges(&pc, ttf.data(), 0, &range, 1);
    // Ending the pack before looking at the result frees the packer's memory on the failure path
    // too.
    stbtt_PackEnd(&pc);
    if (!all_packed) {
        error = fmt::format("the font atlas ({0} x {0}) is too small for {1} glyphs", kAtlasSize, points.size());
        return false;
    }
    glyphs_.clear();
    const float k = 1.0f / static_cast<float>(kAtlasSize);
    for (size_t i = 0; i < points.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g{};
        g.x0 = p.xoff, g.y0 = p.yoff, g.x1 = p.xoff2, g.y1 = p.yoff2;
        g.s0 = p.x0 * k, g.s1 = p.x1 * k;
        g.t0 = static_cast<float>(p.y0 + kReservedRows) * k, g.t1 = static_cast<float>(p.y1 + kReservedRows) * k;
        g.advance = p.xadvance;
        glyphs_[static_cast<char32_t>(points[i])] = g;
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // The same scale the packer uses for a positive font size, so these metrics match the baked
    // glyphs.
    const float s = stbtt_ScaleForPixelHeight(&info, kBakePixels);
    ascent_ = static_cast<float>(asc) * s;
    // stb gives the descent as a negative number below the baseline, hence ascent_ - descent_ for
    // the full height.
    descent_ = static_cast<float>(desc) * s;
    const Glyph* zero = glyph('0');
    // A face without a zero falls back to 40 * 0.6 = 24 baked pixels.
    box_advance_ = zero ? zero->advance : kBakePixels * 0.6f;
    // The solid corner that plain quads and the boxes of missing glyphs sample.
    atlas_[0] = atlas_[1] = atlas_[static_cast<size_t>(kAtlasSize)] = atlas_[static_cast<size_t>(kAtlasSize) + 1] = 255;
    return true;
}

const Font::Glyph* Font::glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float Font::advance_baked(char32_t c) const {
    const Glyph* g = glyph(c);
    return g ? g->advance : box_advance_;
}

float Font::advance(char32_t c, float size) const { return advance_baked(c) * size / bake_pixels_; }

// Plain advances are summed without kerning, just as layout moves its pen; a change to one has to
// be made in both or alignment drifts.
float Font::width_baked(std::u32string_view line) const {
    float w = 0;
    for (char32_t c : line) w += advance_baked(c);
    return w;
}

float Font::width(std::string_view text, float size) const {
    return width_baked(decode_utf8(text)) * size / bake_pixels_;
}

// At bake size ascent minus descent comes to 40, so a text size of 20 gives 20 * 1.15 = 23 per
// line.
float Font::line_height(float size) const { return (ascent_ - descent_) * size / bake_pixels_ * 1.15f; }

// Splits at line feeds first, then fills each piece word by word up to the rectangle's width.
// Empty text still gives one empty line, and blank lines keep their height.
std::vector<std::u32string> Font::lines(const ScreenItem& t) const {
    const float s = t.text_size / bake_pixels_;
    std::vector<std::u32string> given(1);
    for (char32_t c : decode_utf8(t.text)) {
        if (c == U'\n') given.emplace_back();
        else if (c != U'\r') given.back() += c;
    }
    std::vector<std::u32string> out;
    for (const std::u32string& g : given) {
        std::u32string line;
        size_t at = 0;
        // The test is <= so that an empty piece, or the empty word after a trailing space, still
        // gets its turn; the break on the last word ends the loop.
        while (at <= g.size()) {
            size_t space = g.find(U' ', at);
            std::u32string word = g.substr(at, space == std::u32string::npos ? std::u32string::npos : space - at);
            std::u32string longer = line.empty() ? word : line + U" " + word;
            // A break needs something on the line already, so a word wider than the rectangle
            // stands alone and sticks out instead of being cut. A width of 0 turns wrapping off.
            if (!line.empty() && t.rect.width > 0 && width_baked(longer) * s > t.rect.width) {
                out.push_back(line);
                line = word;
            } else {
                line = longer;
            }
            if (space == std::u32string::npos) break;
            at = space + 1;
        }
        out.push_back(line);
    }
    return out;
}

void Font::layout(const ScreenItem& t, std::vector<GlyphQuad>& out) const {
    const float s = t.text_size / bake_pixels_;
    const std::vector<std::u32string> all = lines(t);
    const float line_h = line_height(t.text_size);
    const float block = line_h * static_cast<float>(all.size());
    // The block is centred on the rectangle's middle, and y grows upwards. Two lines of 23 in a
    // rectangle from 0 to 100 start at 50 + 23 = 73; a block taller than the rectangle overflows
    // equally above and below.
    const float top = t.rect.y + t.rect.height * 0.5f + block * 0.5f;
    // Texel (0, 0) and its neighbours are solid: sampling between them is full coverage.
    const float solid = 1.0f / static_cast<float>(atlas_size_ > 0 ? atlas_size_ : 1);
    for (size_t li = 0; li < all.size(); ++li) {
        const std::u32string& line = all[li];
        const float width = width_baked(line) * s;
        const float x = t.align == TextAlign::left    ? t.rect.x
                        : t.align == TextAlign::right ? t.rect.x + t.rect.width - width
                                                      : t.rect.x + (t.rect.width - width) * 0.5f;
        // Half of the extra line spacing goes above the glyphs. With top 73, size 20 and a scaled
        // ascent of 16, the first baseline is 73 - 16 - 1.5 = 55.5.
        const float baseline =
            top - line_h * static_cast<float>(li) - ascent_ * s - (line_h - (ascent_ - descent_) * s) * 0.5f;
        float pen = 0;  // at bake size
        for (char32_t c : line) {
            if (const Glyph* g = glyph(c)) {
                // Baked glyphs grow downwards from the baseline; the screen's y grows upwards.
                // A space draws nothing.
                if (g->x1 > g->x0 && g->y1 > g->y0)
                    out.push_back({{x + (pen + g->x0) * s, baseline - g->y1 * s, (g->x1 - g->x0) * s, (g->y1 - g->y0) * s},
                                   {g->s0, g->t0},
                                   {g->s1, g->t1}});
                pen += g->advance;
                continue;
            }
            // A hollow box for what the atlas lacks: as wide as a digit, as tall as a capital.
            const float bx = x + (pen + box_advance_ * 0.12f) * s, bw = box_advance_ * 0.76f * s;
            // The stroke never gets thinner than one unit: size 10 gives 0.7, raised to 1, while
            // size 40 gives 2.8.
            const float bh = ascent_ * 0.72f * s, stroke = std::max(1.0f, t.text_size * 0.07f);
            const Rect sides[] = {{bx, baseline, bw, stroke},
                                  {bx, baseline + bh - stroke, bw, stroke},
                                  {bx, baseline, stroke, bh},
                                  {bx + bw - stroke, baseline, stroke, bh}};
            // Both texture corners are the same point, so the whole side samples full coverage.
            for (const Rect& r : sides) out.push_back({r, {solid, solid}, {solid, solid}});
            pen += box_advance_;
        }
    }
}

}  // namespace cs
