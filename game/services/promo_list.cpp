/*
 * Turns texts of the list into checked values: promo_number() passes an id to parse_int16(),
 * promo_text() copies a child's text, and both paths strip blanks with trim().
 */
#include "game/services/promo_list.h"

namespace cs {

namespace {
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}
}  // namespace

std::optional<int16_t> parse_int16(std::string_view text) {
    std::string_view s = trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Blank text or a lone sign ends here.
    if (s.empty()) return std::nullopt;
    int32_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // 32768 must pass because it may be the magnitude of -32768; without a minus sign the
        // range check below rejects it. The early stop also keeps value from overflowing.
        if (value > 32768) return std::nullopt;  // stops long runs of digits early
    }
    if (negative) value = -value;
    if (value < -32768 || value > 32767) return std::nullopt;
    return static_cast<int16_t>(value);
}

std::optional<int16_t> promo_number(const XmlNode& node) {
    std::optional<std::string> id = node.attribute("id");
    if (!id) return std::nullopt;
    return parse_int16(*id);
}

std::optional<std::string> promo_text(const XmlNode& game, std::string_view child) {
    std::optional<std::string> t = game.child_text(child);
    if (!t) return std::nullopt;
    // Copied because trim() returns a view into t; an empty child gives an empty string, not
    // nothing.
    return std::string(trim(*t));
}

}  // namespace cs
