#pragma once
// A unit button's card in both battles: the unit type's price with the damage and lives of its
// template, as three lines ("Price: 50", " Damage: 2.5", " Lives: 100"; numbers whole where they
// are whole, else with their decimals).

#include <string>

namespace cs {

std::string unit_card_text(int price, float damage, float lives);

}  // namespace cs
