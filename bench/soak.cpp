// Soak: the content battle played headless for N minutes of game time, with a knight sent in
// every few seconds while fewer than 60 stand, so that units keep being made and destroyed on
// both sides while the numbers stay those of a battle. Every game minute
// it prints one row: resident memory, scene objects, units of each side, log lines written in
// that minute, and the median and slowest frame.
//
//   build/release/bench/soak [--minutes 60] [--scene GamePlay] [--seed 1]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "game/game_types.h"

namespace {

double resident_mib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int count_tag(const cs::World& world, const char* tag) {
    int n = 0;
    for (cs::SceneObject* o : world.objects()) n += o->shown() && o->tag() == tag;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 60;
    std::string scene = "GamePlay";
    uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes")) minutes = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--scene")) scene = argv[i + 1];
        else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    if (!(minutes > 0)) {
        std::fprintf(stderr, "soak: --minutes must be above 0\n");
        return 2;
    }

    cs::register_game_types();
    cs::World world(seed);
    cs::ContentLibrary content(CS_CONTENT_DIR);
    world.set_scene_source(&content);
    if (!content.open() || !world.load_scene_now(scene)) return 2;  // the one line is written
    const cs::ObjectRef knight = world.find_template("Knight");

    constexpr float kDt = 1.0f / 60;
    constexpr int kFramesAMinute = 3600;
    constexpr int kKnightEvery = 300;  // frames: one knight every 5 s
    constexpr int kMostKnights = 60;
    std::printf("%s, %g game minutes, frame time 1/60 s, seed %llu, a knight every 5 s up to 60\n\n", scene.c_str(), minutes,
                static_cast<unsigned long long>(seed));
    std::printf("| game minute | memory (MiB) | objects | knights | enemies | log lines | median frame (ms) | slowest frame (ms) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::vector<double> frame_ms;
    frame_ms.reserve(kFramesAMinute);
    const auto total = static_cast<long long>(minutes * kFramesAMinute);
    uint64_t logged_before = cs::Log::written();
    for (long long frame = 1; frame <= total; ++frame) {
        if (frame % kKnightEvery == 0 && knight.exists() && count_tag(world, "Knight") < kMostKnights) {
            float x = world.random().range(-20.0f, 20.0f);
            world.spawn(knight, {x, 0, -30}, cs::Quat::identity());
        }
        auto start = std::chrono::steady_clock::now();
        world.step(kDt);
        frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (frame % kFramesAMinute == 0 || frame == total) {
            std::sort(frame_ms.begin(), frame_ms.end());
            uint64_t logged = cs::Log::written();
            std::printf("| %lld | %.1f | %zu | %d | %d | %llu | %.3f | %.3f |\n", (frame + kFramesAMinute - 1) / kFramesAMinute,
                        resident_mib(), world.objects().size(), count_tag(world, "Knight"), count_tag(world, "Enemy"),
                        static_cast<unsigned long long>(logged - logged_before), frame_ms[frame_ms.size() / 2], frame_ms.back());
            std::fflush(stdout);
            logged_before = logged;
            frame_ms.clear();
        }
    }
    return 0;
}
