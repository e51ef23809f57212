#pragma once

namespace cs {
// Registers the check of the local ad network's scene settings.
void register_sdk_types();
}
