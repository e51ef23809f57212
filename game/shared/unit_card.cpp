/*
 * Joins price, damage and lives into one label text.
 */
#include "game/shared/unit_card.h"

#include <fmt/format.h>

namespace cs {

std::string unit_card_text(int price, float damage, float lives) {
    return fmt::format("Price: {}\n Damage: {}\n Lives: {}", price, damage, lives);
}

}  // namespace cs
