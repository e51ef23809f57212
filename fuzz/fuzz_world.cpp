/*
 * Gives fuzz targets a repeatable start: process setup runs once, while each world begins with
 * game state, log and saved data cleared. make_world and end_world bracket an input, and
 * split_content cuts that input into a scene and named templates without needing a world.
 */
#include "fuzz/fuzz_world.h"

#include <unistd.h>

#include <cstdlib>

#include "app/demo_behaviours.h"
#include "engine/core/log.h"
#include "engine/engine_services.h"
#include "engine/platform/application.h"
#include "engine/platform/key_value_store.h"
#include "engine/render/renderer.h"
#include "game/game_types.h"

namespace cs::fuzz {

void set_up_process() {
    // The static's initialiser runs on the first call only, so the types are registered once
    // however many inputs follow.
    static const bool done = [] {
        // Quiet, unless CS_FUZZ_LOG is set (to see what an input did when reproducing it).
        const bool echo = std::getenv("CS_FUZZ_LOG") != nullptr;
        Log::set_echo(echo, echo);
        register_game_types();
        register_demo_types();
        return true;
    }();
    (void)done;
}

const std::filesystem::path& scratch_folder() {
    static const std::filesystem::path dir = [] {
        // The process id keeps fuzzers running side by side out of each other's files.
        auto d = std::filesystem::temp_directory_path() / ("cs-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::unique_ptr<World> make_world() {
    set_up_process();
    reset_game_state();
    Log::clear();
    // Saved data starts empty every time, so an input plays the same whatever ran before it.
    std::error_code ec;
    // With an error code, a failed removal does not throw.
    std::filesystem::remove_all(scratch_folder() / "data", ec);
    auto w = std::make_unique<World>(1);
    w->set_screen_size({1280, 720});
    make_engine_services(*w);
    install_renderer(*w, std::make_unique<NullRenderer>(*w));
    w->service<Application>().configure({(scratch_folder() / "data").string(), true, {}});
    return w;
}

void end_world(std::unique_ptr<World>& world) {
    // The world goes first, so the reset also covers whatever its destruction changes.
    world.reset();
    reset_game_state();
    KeyValueStore::set_device_directory({});
}

ContentFiles split_content(std::string_view input) {
    ContentFiles out;
    constexpr std::string_view kMark = "\n=== ";
    size_t at = input.find(kMark);
    // Without a mark, at is npos and the whole input becomes the scene.
    out.scene = std::string(input.substr(0, at));
    while (at != std::string_view::npos) {
        // For "S\n=== A\nx" the mark is at 1, the name spans 6 to 7 and the body starts at 8.
        size_t name_start = at + kMark.size();
        size_t name_end = input.find('\n', name_start);
        if (name_end == std::string_view::npos) name_end = input.size();
        size_t next = input.find(kMark, name_end);
        std::string_view body = name_end < input.size() ? input.substr(name_end + 1, next == std::string_view::npos
                                                                                          ? std::string_view::npos
                                                                                          : next - name_end - 1)
                                                         : std::string_view();
        out.templates.emplace_back(std::string(input.substr(name_start, name_end - name_start)), std::string(body));
        at = next;
    }
    return out;
}

}  // namespace cs::fuzz
