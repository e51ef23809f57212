/*
 * Runs byte strings through decode_utf8 and compares the code points, then sends single code
 * points through encode_utf8 and back. Ill-formed input never fails: it comes out as replacement
 * characters, and the tables fix how many.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/utf8.h"

namespace cs {
namespace {

constexpr char32_t R = kReplacementCharacter;

TEST(Utf8, DecodesWellFormedTextAndMarksEachIllFormedPartOnce) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string want;
    };
    // A sequence cut short gives one mark for the bytes that fit so far, but E0 80 AF gives three,
    // since 80 can't follow E0. Literals are split before b, A and 50 because a hex escape would
    // swallow those digits.
    const Case cases[] = {
        {"ascii", "Wave 3", U"Wave 3"},
        {"two bytes", "caf\xC3\xA9 \xC3\x97", U"café ×"},
        {"three bytes", "3 \xE2\x80\x94 10 s \xE2\x88\x92" "50", U"3 — 10 s −50"},
        {"four bytes", "\xF0\x9F\x8F\xB0!", U"\U0001F3F0!"},
        {"a stray continuation byte", "a\x80" "b", {U'a', R, U'b'}},
        {"cut off at the end", "ok\xE2\x80", {U'o', U'k', R}},
        {"cut off before a letter", "\xE2\x80" "A", {R, U'A'}},
        {"overlong slash", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"a surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"bytes that never start anything", "\xFE\xFF", {R, R}},
        {"a lead byte with no room", "\xF0", {R}},
        {"empty", "", U""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_utf8(c.in), c.want);
    }
}

TEST(Utf8, EncodesWhatItDecodes) {
    for (char32_t c : {U'A', U'é', U'—', U'−', U'\U0001F3F0', char32_t{0x7FF}, char32_t{0xFFFF}, char32_t{0x10FFFF}}) {
        std::u32string back = decode_utf8(encode_utf8(c));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], c);
    }
    // Surrogates and values past 0x10FFFF encode as the replacement character.
    EXPECT_EQ(encode_utf8(0xD800), encode_utf8(R));
    EXPECT_EQ(encode_utf8(0x110000), encode_utf8(R));
}

}  // namespace
}  // namespace cs
