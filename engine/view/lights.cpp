/*
 * Reports the first out-of-range setting of a light as a message, or an empty string when the
 * checks pass.
 */
#include "engine/view/lights.h"

#include <fmt/format.h>

namespace cs {

std::string ConeLight::validate() const {
    // Negating the whole test also refuses a NaN angle, which fails both comparisons.
    if (!(cone_angle > 0 && cone_angle < 180))
        return fmt::format("cone light angle {} is not between 0 and 180 degrees", cone_angle);
    if (range < 0) return fmt::format("cone light range {} is negative", range);
    if (intensity < 0) return fmt::format("cone light intensity {} is negative", intensity);
    return {};
}

std::string SunLight::validate() const {
    if (intensity < 0) return fmt::format("sun light intensity {} is negative", intensity);
    return {};
}

}  // namespace cs
