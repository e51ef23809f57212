#include "engine/platform/saved_files.h"

#include <emscripten.h>

namespace cs {

// The page (app/web/index.html) copies its saved-data folder into IndexedDB; a save made while
// a copy is under way is copied again after it.
void persist_saved_files() {
    EM_ASM({
        if (Module.castleSiegePersist) Module.castleSiegePersist();
    });
}

}  // namespace cs
