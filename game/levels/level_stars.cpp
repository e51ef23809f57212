/*
 * Rates a won battle and keeps the best rating per level in the device's key-value store. Reads
 * and writes are clamped to 0 to 3, so a total or a sprite name cannot leave that range.
 */
#include "game/levels/level_stars.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/key_value_store.h"

namespace cs {

namespace {
constexpr const char* kPrefix = "stars";

std::string key_of(int level) { return kPrefix + std::to_string(level); }

// "stars" and a level index in decimal: a key of this file's own.
bool is_stars_key(const std::string& key) {
    const std::string prefix = kPrefix;
    // The length test rejects a bare "stars", which all_of would accept since it is true for an
    // empty range. "stars12" passes, "stars1x" does not.
    if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) return false;
    return std::all_of(key.begin() + static_cast<long>(prefix.size()), key.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace

int stars_for_strength(float left, float start) {
    // Written as a negation so that a NaN start is caught along with zero and negative ones.
    if (!(start > 0)) return 1;
    const float share = left / start;
    if (share >= 0.9f) return 3;
    if (share >= 0.5f) return 2;
    return 1;
}

int best_stars(int level) {
    // A damaged save may hold any number: what is shown stays within 0 to 3.
    return std::clamp(KeyValueStore::device().get_int(key_of(level), 0), 0, kMostStars);
}

bool record_stars(int level, int stars) {
    stars = std::clamp(stars, 0, kMostStars);
    // An equal result is not a new best: nothing is written and false is returned.
    if (stars <= best_stars(level)) return false;
    KeyValueStore& s = KeyValueStore::device();
    s.set_int(key_of(level), stars);
    s.flush();
    return true;
}

int total_stars() {
    const KeyValueStore& s = KeyValueStore::device();
    int sum = 0;
    for (const std::string& k : s.keys())
        if (is_stars_key(k)) sum += std::clamp(s.get_int(k, 0), 0, kMostStars);
    return sum;
}

std::string stars_sprite(int stars) { return "stars_" + std::to_string(std::clamp(stars, 0, kMostStars)); }

}  // namespace cs
