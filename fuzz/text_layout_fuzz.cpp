// Any bytes as interface text (a downloaded game's name, a typed address): decoded as UTF-8 and
// laid out by the interface font in a rectangle whose size comes from the input, as a label
// shows it. Decoding yields only valid code points, decodes its own re-encoding the same, and
// the layout gives at most four finite quads a code point.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/utf8.h"
#include "engine/render/font.h"

namespace {

const cs::Font* interface_font() {
    static cs::Font font;
    static const bool loaded = [] {
        std::string error;
        return font.load(cs::kInterfaceFontPath, error);
    }();
    return loaded ? &font : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const float width = static_cast<float>(data[0]) * 4;
    const float text_size = 4 + static_cast<float>(data[1] % 60);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::u32string points = cs::decode_utf8(text);
    std::string again;
    for (char32_t c : points) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) __builtin_trap();
        again += cs::encode_utf8(c);
    }
    if (cs::decode_utf8(again) != points) __builtin_trap();

    if (const cs::Font* font = interface_font()) {
        cs::ScreenItem item;
        item.kind = cs::ScreenItem::Kind::text;
        item.text = std::string(text);
        item.rect = {0, 0, width, 100};
        item.text_size = text_size;
        std::vector<cs::GlyphQuad> quads;
        font->layout(item, quads);
        if (quads.size() > 4 * points.size()) __builtin_trap();
        for (const cs::GlyphQuad& q : quads)
            if (!std::isfinite(q.rect.x) || !std::isfinite(q.rect.y) || q.rect.width < 0 || q.rect.height < 0) __builtin_trap();
    }
    return 0;
}
