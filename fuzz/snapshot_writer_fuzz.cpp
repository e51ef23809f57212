// Any bytes as a content folder (see fuzz_world.h); when it loads, the world is written as a
// snapshot, the way --dump writes one, and the written line must read back as the same JSON.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/scene/content_library.h"
#include "engine/scene/snapshot.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cs;
    fuzz::ContentFiles files = fuzz::split_content(std::string_view(reinterpret_cast<const char*>(data), size));
    auto world = fuzz::make_world();
    Snapshotter snap;
    ContentLibrary content(CS_CONTENT_DIR);
    world->set_scene_source(&content);
    for (const auto& [name, text] : files.templates) (void)content.add_template_text(*world, name, text);
    if (content.load_scene_text(*world, files.scene, "scenes/Fuzz.json")) {
        world->step(1.0f / 60.0f);  // a first frame: started behaviours, computed state
        std::string line = snap.take(*world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        nlohmann::json back = nlohmann::json::parse(line, nullptr, false);
        if (back.is_discarded() || !back.is_object() || !back.contains("objects")) std::abort();
        if (back.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) != line) std::abort();
    }
    fuzz::end_world(world);
    return 0;
}
