// Frames per second of the battle in a window with 100, 300 and 1,000 units on the field: the
// whole frame (game, navigation, physics, drawing, the interface and the buffer swap), without
// vsync. "Time" is the wall time of a frame, "CPU" the main thread's own share of it (the
// software rasteriser's worker threads shade pixels beside it); the same battle with the headless
// renderer shows what the drawing costs.
// Needs a display; run it under a virtual one where there is none:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/render_bench
// The software rasteriser's thread count is set by LP_NUM_THREADS (the figures use 2).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "game/game_types.h"

namespace {

// CPU time used so far by all of the process's threads, in milliseconds.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The timed frame whose picture CS_RENDER_BENCH_SHOTS keeps: by then the shadow map has been
// drawn a few times over and the dust is stirring, so that the picture is one of every frame.
constexpr int kShotFrame = 8;

// The battle with `units` units; drawn in a window, or (for comparison) by the headless renderer.
void battle(benchmark::State& state, bool window) {
    const int units = static_cast<int>(state.range(0));
    cs::register_game_types();
    cs::World world(3);
    cs::ContentLibrary content(CS_CONTENT_DIR);
    world.set_scene_source(&content);
    world.set_screen_size({1280, 720});
    cs::WindowOptions options;
    options.vsync = false;
    options.resizable = false;
    std::string error;
    std::unique_ptr<cs::Renderer> renderer;
    if (!window) renderer = std::make_unique<cs::NullRenderer>(world);
    // A virtual display under load now and then refuses a connection: ask again before giving up.
    for (int attempt = 0; window && !renderer && attempt < 5; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        renderer = cs::make_window_renderer(world, options, error);
    }
    if (!renderer) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    cs::Renderer& r = *renderer;
    cs::install_renderer(world, std::move(renderer));
    if (!content.open() || !world.load_scene_now("GamePlay")) {
        state.SkipWithError("cannot load the battle");
        return;
    }
    // Both sides in ranks across the middle of the field, facing each other.
    const char* kinds[2][3] = {{"Knight", "Archer", "Wizard"}, {"Orc", "OrcArcher", "Brute"}};
    for (int i = 0; i < units; ++i) {
        int side = i % 2, k = i / 2;
        float x = -24 + 2.0f * static_cast<float>(k % 25);
        float z = (side ? 6.0f : -6.0f) + (side ? 2.0f : -2.0f) * static_cast<float>(k / 25);
        cs::ObjectRef t = world.find_template(kinds[side][k % 3]);
        world.spawn(t, {x, 0, z}, cs::Quat::euler(0, side ? 180.0f : 0.0f, 0));
    }
    world.step(1.0f / 60);
    // CS_RENDER_BENCH_SHOTS=DIR: a timed frame of each window case goes to DIR/units-N.png, to
    // compare the picture before and after a change to the drawing.
    const char* shots = window ? std::getenv("CS_RENDER_BENCH_SHOTS") : nullptr;
    const double cpu_before = process_cpu_ms();
    int frame = 0;
    for (auto _ : state) {
        if (shots && ++frame == kShotFrame) r.request_screenshot(std::string(shots) + "/units-" + std::to_string(units) + ".png");
        r.poll_events();
        world.step(1.0f / 60);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Every thread's CPU time a frame (the main thread and the rasteriser's workers): steadier
    // than the wall time on a busy machine.
    state.counters["all_cpu_ms"] = (process_cpu_ms() - cpu_before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.SetLabel(std::to_string(units) + " units");
}

void battle_frame(benchmark::State& state) { battle(state, true); }
void battle_frame_headless(benchmark::State& state) { battle(state, false); }

BENCHMARK(battle_frame)->Arg(0)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(battle_frame_headless)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
