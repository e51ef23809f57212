// Any bytes as a scenario script: read, and when it reads, played on its scene of the game's
// content (the first of the build list when it names none the list has). Time jumps from one step to
// the next so that every step of a short script runs within a few dozen frames.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/scenario.h"
#include "engine/platform/application.h"
#include "engine/scene/content_library.h"
#include "engine/scene/snapshot.h"
#include "engine/ui/ui_events.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cs;
    Scenario scenario;
    std::string error;
    if (!Scenario::parse(std::string(reinterpret_cast<const char*>(data), size), scenario, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();  // one line saying why
        return 0;
    }
    auto world = fuzz::make_world();
    ContentLibrary content(CS_CONTENT_DIR);
    if (!content.open()) std::abort();
    world->set_scene_source(&content);
    if (scenario.screen) world->set_screen_size(*scenario.screen);
    std::string scene = content.scene_index(scenario.scene) >= 0 ? scenario.scene : content.scene_name(0);
    if (!world->load_scene_now(scene)) std::abort();  // the game's own content always loads

    Snapshotter snap;
    ScenarioPlayer player(*world, scenario);
    player.set_dump_handler([&] { (void)snap.take(*world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); });
    player.set_click_handler([](World& w, const std::string& name) { return w.service<UiEvents>().click_object(name); });
    const float dt = scenario.frame_time.value_or(1.0f / 60.0f);
    double real = 0;
    for (int frame = 0; frame < 48; ++frame) {
        player.before_frame(real, dt);
        if (player.failed() || player.quit_requested() || world->service<Application>().quit_requested()) break;
        world->step(dt);
        if (player.finished()) break;
        real += dt;
        auto next = std::upper_bound(scenario.steps.begin(), scenario.steps.end(), real,
                                     [](double t, const ScenarioStep& s) { return t < s.at; });
        if (next != scenario.steps.end()) real = std::max(real, std::min(next->at, real + 30.0));
    }
    fuzz::end_world(world);
    return 0;
}
