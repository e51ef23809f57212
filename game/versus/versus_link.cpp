/*
 * Starts with no link, so battles run locally until one is set.
 */
#include "game/versus/versus_link.h"

namespace cs {

VersusLink* VersusLink::active = nullptr;

}  // namespace cs
