// The interface font without a window: which code points it draws, how it measures and lays out
// text, and what it does with what it cannot draw.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "engine/core/utf8.h"
#include "engine/render/font.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

struct FontTest : ::testing::Test {
    Font font;
    void SetUp() override {
        std::string error;
        if (!fs::exists(kInterfaceFontPath)) GTEST_SKIP() << "no font at " << kInterfaceFontPath;
        ASSERT_TRUE(font.load(kInterfaceFontPath, error)) << error;
    }
    ScreenItem text(const std::string& s, Rect r = {0, 0, 1000, 100}, float size = 20) const {
        ScreenItem t;
        t.kind = ScreenItem::Kind::text;
        t.text = s;
        t.rect = r;
        t.text_size = size;
        return t;
    }
    std::vector<GlyphQuad> quads(const std::string& s) const {
        std::vector<GlyphQuad> out;
        font.layout(text(s), out);
        return out;
    }
    // Quads sampling the solid texel: the sides of boxes for what the atlas lacks.
    static size_t solid(const std::vector<GlyphQuad>& q) {
        size_t n = 0;
        for (const GlyphQuad& g : q) n += g.uv0.x == g.uv1.x && g.uv0.y == g.uv1.y;
        return n;
    }
};

// Every character of every text in the game's content (labels, hints, level descriptions) has
// a glyph, and so do the signs the game writes itself.
TEST_F(FontTest, HasAGlyphForEveryCharacterTheGameWrites) {
    std::set<char32_t> used;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_string())
            for (char32_t c : decode_utf8(j.get<std::string>())) used.insert(c);
        else if (j.is_structured())
            for (const auto& e : j) walk(e);
    };
    for (const auto& e : fs::recursive_directory_iterator(CS_CONTENT_DIR))
        if (e.path().extension() == ".json") {
            std::string body;
            ASSERT_TRUE(read_file(e.path(), body)) << e.path();
            walk(nlohmann::json::parse(body));
        }
    for (char32_t c : std::u32string(U"—−×…éèêëàâäçñöüßÉÀ«»“”‘’€°"))
        used.insert(c);
    for (char32_t c : used) {
        if (c == U'\n') continue;
        EXPECT_TRUE(font.has_glyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST_F(FontTest, DrawsWhatItLacksAndIllFormedTextAsBoxes) {
    // Plain text: one quad a visible character (none for a space), none of them boxes.
    EXPECT_EQ(quads("Wave 3 — next in 10 s").size(), 15u);
    EXPECT_EQ(solid(quads("Wave 3 — next in 10 s −50 ×2 café…")), 0u);
    // A character outside the atlas and an ill-formed byte: a box of four sides each, as wide
    // as a digit, and the text after them still there.
    for (const std::string& s : {std::string("a\xE4\xB8\xAD" "b"), std::string("a\xFF" "b"), std::string("a\xE2\x80" "b")}) {
        auto q = quads(s);
        EXPECT_EQ(solid(q), 4u) << s;
        EXPECT_EQ(q.size(), 6u) << s;
        EXPECT_NEAR(font.width(s, 20), font.width("a0b", 20), 1e-3f) << s;
    }
    EXPECT_TRUE(quads("").empty());
}

TEST_F(FontTest, WrapsAtSpacesByTheWidthOfWhatIsDrawn) {
    // "é" and "—" take one glyph each, so a line is measured by what it shows, not by its bytes.
    const float one = font.width("éé — éé", 20);
    EXPECT_NEAR(one, font.width("ee - ee", 20) + font.advance(U'—', 20) - font.advance(U'-', 20), 0.5f);
    EXPECT_EQ(font.lines(text("éé — éé", {0, 0, one + 1, 100})).size(), 1u);
    auto wrapped = font.lines(text("éé — éé", {0, 0, one - 1, 100}));
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(wrapped[0], U"éé —");
    EXPECT_EQ(wrapped[1], U"éé");
    // Given line breaks stand; a single word wider than the rectangle stays whole.
    EXPECT_EQ(font.lines(text("Wave 3\nnext", {0, 0, 1000, 100})).size(), 2u);
    EXPECT_EQ(font.lines(text("Übermäßig", {0, 0, 10, 100})).size(), 1u);
    // Lines sit in the rectangle by the alignment, the block centred up and down.
    ScreenItem right = text("—", {100, 50, 200, 40});
    right.align = TextAlign::right;
    std::vector<GlyphQuad> q;
    font.layout(right, q);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_LE(q[0].rect.x + q[0].rect.width, 300.5f);
    EXPECT_GT(q[0].rect.x, 300 - font.advance(U'—', 20) - 1);
    EXPECT_GT(q[0].rect.y, 50);
    EXPECT_LT(q[0].rect.y + q[0].rect.height, 90);
}

}  // namespace
}  // namespace cs
