// Any bytes as a content folder (a scene and its templates, see fuzz_world.h), loaded into a
// world: each template as it is registered, then the scene. Whatever is refused is refused with
// one line naming the file; whatever loads is taken down again with its world.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/scene/content_library.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cs;
    fuzz::ContentFiles files = fuzz::split_content(std::string_view(reinterpret_cast<const char*>(data), size));
    auto world = fuzz::make_world();
    ContentLibrary content(CS_CONTENT_DIR);
    world->set_scene_source(&content);
    for (const auto& [name, text] : files.templates)
        if (!content.add_template_text(*world, name, text) && content.last_error().rfind("content error: ", 0) != 0)
            std::abort();  // a refusal is one content error line
    if (!content.load_scene_text(*world, files.scene, "scenes/Fuzz.json") &&
        content.last_error().rfind("content error: scenes/", 0) != 0 &&
        content.last_error().rfind("content error: templates/", 0) != 0)
        std::abort();
    fuzz::end_world(world);
    return 0;
}
