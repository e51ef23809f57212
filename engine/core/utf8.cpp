/*
 * Converts between UTF-8 bytes and code points with no error result: whatever is ill-formed turns
 * into the replacement mark. Decoding walks the bytes once, taking a sequence's length from its
 * lead byte and adding six bits per continuation byte; encoding splits a single code point the
 * other way.
 */
#include "engine/core/utf8.h"

namespace cs {

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    // Enough room from the start, since a code point or a mark uses up at least one byte.
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    while (i < n) {
        const unsigned char b = byte(i);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The sequence length and the range its second byte must fall in (this rules out
        // overlong forms, surrogates and values past U+10FFFF), as the Unicode standard's table.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t c = 0;
        if (b >= 0xC2 && b <= 0xDF) length = 2, c = b & 0x1Fu;
        else if (b == 0xE0) length = 3, low = 0xA0, c = b & 0x0Fu;
        else if (b == 0xED) length = 3, high = 0x9F, c = b & 0x0Fu;
        else if (b >= 0xE1 && b <= 0xEF) length = 3, c = b & 0x0Fu;
        else if (b == 0xF0) length = 4, low = 0x90, c = b & 0x07u;
        else if (b == 0xF4) length = 4, high = 0x8F, c = b & 0x07u;
        else if (b >= 0xF1 && b <= 0xF3) length = 4, c = b & 0x07u;
        size_t at = i + 1;
        bool whole = length > 0;
        for (int k = 1; whole && k < length; ++k, ++at) {
            if (at >= n) {
                whole = false;
                break;
            }
            const unsigned char cb = byte(at);
            const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (cb < lo || cb > hi) {
                whole = false;
                break;
            }
            // E2 82 AC gives 0x2, then 0x82, then 0x20AC, the euro sign.
            c = (c << 6) | (cb & 0x3Fu);
        }
        // An ill-formed part (the lead byte and the continuation bytes that fitted) is one mark.
        out.push_back(whole ? c : kReplacementCharacter);
        // `at` is past the sequence, or on the byte that did not fit, which is then read afresh as
        // a lead byte: E2 41 gives one mark and then 'A'.
        i = at;
    }
    return out;
}

std::string encode_utf8(char32_t c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementCharacter;
    std::string out;
    auto put = [&](char32_t v) { out.push_back(static_cast<char>(static_cast<unsigned char>(v))); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        // U+00E9 has the top bits 3 and the low six bits 0x29, giving C3 A9.
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace cs
