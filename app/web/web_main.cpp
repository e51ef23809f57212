// The browser's program: the same content, world, services and scenes as the desktop program,
// stepped once per animation frame of the page instead of by a loop of its own (a page must
// never block). Saved data lives in /data, a file system the page keeps in the browser's
// IndexedDB and has loaded before this runs (app/web/index.html).
//
// The page reaches the game through a few functions: cs_web_dump() gives a state snapshot, the
// same JSON as a line of --dump, and cs_web_free() releases it; cs_web_spawn_ranks() sets up
// the benchmark's battle.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/demo_behaviours.h"
#include "engine/audio/device_audio.h"
#include "engine/core/log.h"
#include "engine/engine_services.h"
#include "engine/platform/application.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "engine/scene/snapshot.h"
#include "game/game_types.h"
#include "game/levels/settings.h"

namespace {

constexpr const char* kContentDir = CS_CONTENT_DIR;
constexpr const char* kDataDir = "/data";
// The scene "Quit" leads to: a page cannot close itself.
constexpr const char* kHomeScene = "MainMenu";

struct WebRun {
    std::unique_ptr<cs::Snapshotter> snapshots;
    std::unique_ptr<cs::ContentLibrary> content;
    std::unique_ptr<cs::World> world;
    double last_ms = 0;
    bool first_frame_shown = false;
};

WebRun* g_run = nullptr;

void frame(void*) {
    WebRun& run = *g_run;
    cs::World& world = *run.world;
    const double now = emscripten_get_now();
    // A frame after a hidden tab (the browser stops animation frames) counts at most 0.1 s.
    const float step = static_cast<float>(std::clamp((now - run.last_ms) / 1000.0, 0.0, 0.1));
    run.last_ms = now;
    if (auto* renderer = world.find_service<cs::Renderer>()) renderer->poll_events();
    world.step(step);
    if (!run.first_frame_shown) {
        run.first_frame_shown = true;
        EM_ASM({ if (Module.castleSiegeFirstFrame) Module.castleSiegeFirstFrame(); });
    }
}

// The page may name the first scene (index.html?scene=Versus passes it as the one argument).
std::string first_scene(const cs::ContentLibrary& content, int argc, char** argv) {
    std::string scene = argc > 1 ? argv[1] : "";
    if (!scene.empty() && content.scene_index(scene) >= 0) return scene;
    if (!scene.empty()) cs::Log::errorf("no scene \"{}\" in the build list; starting with the first", scene);
    return content.scene_name(0);
}

}  // namespace

extern "C" {

// Keeps the JavaScript helpers SDL calls by name in the build (app/web/library.js).
void cs_web_keep_helpers();

// A snapshot of the running game as JSON text (free it with cs_web_free); null before the start.
EMSCRIPTEN_KEEPALIVE char* cs_web_dump() {
    if (!g_run) return nullptr;
    std::string text = g_run->snapshots->take(*g_run->world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

EMSCRIPTEN_KEEPALIVE void cs_web_free(char* text) { std::free(text); }

// For the benchmark: `units` units of both sides in ranks across the middle of the battle's
// field, facing each other (as bench/render_bench sets them up). False outside a battle.
EMSCRIPTEN_KEEPALIVE int cs_web_spawn_ranks(int units) {
    if (!g_run) return 0;
    cs::World& world = *g_run->world;
    const char* kinds[2][3] = {{"Knight", "Archer", "Wizard"}, {"Orc", "OrcArcher", "Brute"}};
    for (int i = 0; i < units; ++i) {
        const int side = i % 2, k = i / 2;
        cs::ObjectRef t = world.find_template(kinds[side][k % 3]);
        if (!t) return 0;
        const float x = -24 + 2.0f * static_cast<float>(k % 25);
        const float z = (side ? 6.0f : -6.0f) + (side ? 2.0f : -2.0f) * static_cast<float>(k / 25);
        world.spawn(t, {x, 0, z}, cs::Quat::euler(0, side ? 180.0f : 0.0f, 0));
    }
    return 1;
}

}  // extern "C"

int main(int argc, char** argv) {
    using namespace cs;
    Log::set_echo(true, false);
    cs_web_keep_helpers();
    auto run = std::make_unique<WebRun>();
    run->snapshots = std::make_unique<Snapshotter>();
    register_game_types();
    register_demo_types();
    reset_game_state();

    run->content = std::make_unique<ContentLibrary>(kContentDir);
    if (!run->content->open()) return 2;  // the one line is already written
    run->world = std::make_unique<World>(static_cast<uint64_t>(emscripten_get_now()) | 1u);
    World& world = *run->world;
    world.set_scene_source(run->content.get());
    double css_w = 1280, css_h = 720;
    emscripten_get_element_css_size("#canvas", &css_w, &css_h);
    world.set_screen_size(Vec2{static_cast<float>(std::max(64.0, css_w)), static_cast<float>(std::max(64.0, css_h))});
    make_engine_services(world);

    WindowOptions wo;
    wo.size = world.screen_size();
    wo.sprite_dir = (std::filesystem::path(kContentDir) / "sprites").string();
    std::string error;
    std::unique_ptr<Renderer> renderer = make_window_renderer(world, wo, error);
    if (!renderer) {
        Log::error(error + "; the page cannot draw the game");
        EM_ASM({ if (Module.castleSiegeFailed) Module.castleSiegeFailed(UTF8ToString($0)); }, error.c_str());
        return 1;
    }
    install_renderer(world, std::move(renderer));
    ApplicationSettings app;
    app.data_dir = kDataDir;
    app.headless = false;
    app.home_scene = kHomeScene;
    world.service<Application>().configure(app);

    // The page's audio starts on the first tap or click (the page resumes it then).
    if (auto audio = make_device_audio(world, (std::filesystem::path(kContentDir) / "sounds").string(), error))
        install_audio(world, std::move(audio));
    else
        Log::info(error);
    Settings::load().apply(world.service<Audio>());
    Settings::keep_mute_saved(world.service<Audio>());

    if (!world.load_scene_now(first_scene(*run->content, argc, argv))) return 2;
    run->last_ms = emscripten_get_now();
    g_run = run.release();
    EM_ASM({ if (Module.castleSiegeStarted) Module.castleSiegeStarted(); });
    // Runs from the browser's animation frames; main returns and the page's event loop goes on.
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    return 0;
}
