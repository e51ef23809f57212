/*
 * Ties the "localAdNetwork" scene settings section to its check, through the global registry.
 */
#include "engine/sdk/sdk_types.h"

#include "engine/core/type_registry.h"
#include "engine/sdk/local_ad_network.h"

namespace cs {

void register_sdk_types() { TypeRegistry::global().add_settings_section("localAdNetwork", check_local_ad_settings); }

}  // namespace cs
