#pragma once
// The promoted games' list: an XML document with a root "games", "count" elements whose "id"
// attribute gives the number of games, and "game" elements with an "id" (the game's number in
// the rotation, from 1) and the children "thumbURL" and "Link".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/xml_document.h"

namespace cs {

inline constexpr const char* kPromoCountPath = "games/count";
inline constexpr const char* kPromoGamePath = "games/game";

// A decimal 16-bit signed integer: optional blanks, an optional sign, digits, optional blanks.
// Nothing for anything else, or for a value outside -32768..32767.
std::optional<int16_t> parse_int16(std::string_view text);

// The "id" attribute of a count or game element as a 16-bit number; nothing when it is
// missing or is not one.
std::optional<int16_t> promo_number(const XmlNode& node);

// The text of a game's child ("thumbURL" or "Link") with the blanks around it taken off;
// nothing when the child is missing.
std::optional<std::string> promo_text(const XmlNode& game, std::string_view child);

}  // namespace cs
