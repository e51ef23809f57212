#pragma once
// UTF-8 text to code points. Text in content and labels is UTF-8; anything that is not (a stray
// continuation byte, a cut-off sequence, an overlong form, a surrogate, a value past U+10FFFF)
// becomes U+FFFD, one for each maximal ill-formed part, so bad bytes show as one mark each and
// never swallow the text after them.

#include <string>
#include <string_view>

namespace cs {

constexpr char32_t kReplacementCharacter = 0xFFFD;

std::u32string decode_utf8(std::string_view text);

// The UTF-8 form of one code point (U+FFFD for a surrogate or a value past U+10FFFF).
std::string encode_utf8(char32_t c);

}  // namespace cs
