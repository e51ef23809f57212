#include "engine/platform/saved_files.h"

namespace cs {

// A committed file is on the device already.
void persist_saved_files() {}

}  // namespace cs
