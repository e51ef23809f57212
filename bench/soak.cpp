// Soak: a level of the content battle played headless for N minutes of game time, with a knight
// sent in every few seconds while fewer than the most given stand, so that units keep being made
// and destroyed on both sides while the numbers stay those of a battle. Every game minute it
// prints one row: resident memory, scene objects, units of each side, log lines written in that
// minute, and the median and slowest frame; at the end, the growth from the first minute to the
// last. The battle goes on after it is decided, as a player who leaves the result panel up sees
// it; with --knights 0 nobody deploys, the battle is lost within minutes and the rest of the run
// is the defeat panel left up.
//
// Its saved data lives in a folder of its own, made for the run and removed after it, so the
// level played is the one given (the player's own progress is neither read nor changed).
//
//   build/release/bench/soak [--minutes 60] [--level 1] [--knights 60] [--seed 1]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/application.h"
#include "engine/platform/key_value_store.h"
#include "engine/scene/content_library.h"
#include "game/battle/manager.h"
#include "game/game_types.h"
#include "game/levels/level_manager.h"
#include "game/levels/preferences.h"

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


struct Minute {
    double memory = 0;
    size_t objects = 0;
    int enemies = 0;
    double median = 0, slowest = 0;
};

int soak(cs::World& world, double minutes, int level, int most_knights, uint64_t seed) {
    const cs::ObjectRef knight = world.find_template("Knight");

    constexpr float kDt = 1.0f / 60;
    constexpr int kFramesAMinute = 3600;
    constexpr int kKnightEvery = 300;  // frames: one knight every 5 s
    std::printf("GamePlay level %d, %g game minutes, frame time 1/60 s, seed %llu, ", level, minutes,
                static_cast<unsigned long long>(seed));
    if (most_knights > 0) std::printf("a knight every 5 s up to %d\n\n", most_knights);
    else std::printf("nobody deploying\n\n");
    std::printf("| game minute | memory (MiB) | objects | knights | enemies | log lines | median frame (ms) | slowest frame (ms) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::vector<double> frame_ms;
    frame_ms.reserve(kFramesAMinute);
    const auto total = static_cast<long long>(minutes * kFramesAMinute);
    uint64_t logged_before = cs::Log::written();
    Minute first, last;
    double decided_at = -1;
    for (long long frame = 1; frame <= total; ++frame) {
        if (frame % kKnightEvery == 0 && knight.exists() && count_tag(world, "Knight") < most_knights) {
            float x = world.random().range(-20.0f, 20.0f);
            world.spawn(knight, {x, 0, -30}, cs::Quat::identity());
        }
        auto start = std::chrono::steady_clock::now();
        world.step(kDt);
        frame_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (decided_at < 0 && (cs::Manager::victory || cs::Manager::gameOver)) decided_at = world.time().time;
        if (frame % kFramesAMinute == 0 || frame == total) {
            std::sort(frame_ms.begin(), frame_ms.end());
            uint64_t logged = cs::Log::written();
            const Minute now{resident_mib(), world.objects().size(), count_tag(world, "Enemy"), frame_ms[frame_ms.size() / 2],
                             frame_ms.back()};
            if (frame <= kFramesAMinute) first = now;
            last = now;
            std::printf("| %lld | %.1f | %zu | %d | %d | %llu | %.3f | %.3f |\n", (frame + kFramesAMinute - 1) / kFramesAMinute,
                        now.memory, now.objects, count_tag(world, "Knight"), now.enemies,
                        static_cast<unsigned long long>(logged - logged_before), now.median, now.slowest);
            std::fflush(stdout);
            logged_before = logged;
            frame_ms.clear();
        }
    }
    const char* result = cs::Manager::victory && cs::Manager::gameOver ? "won, then lost"
                         : cs::Manager::victory                        ? "won"
                         : cs::Manager::gameOver                       ? "lost"
                                                                       : "undecided";
    std::printf("\nbattle: %s", result);
    if (decided_at >= 0) std::printf(" (decided at %d:%02d)", static_cast<int>(decided_at) / 60, static_cast<int>(decided_at) % 60);
    std::printf("\ngrowth from the first minute to the last: memory %.1f -> %.1f MiB, objects %zu -> %zu, enemies %d -> %d, "
                "median frame %.3f -> %.3f ms\n",
                first.memory, last.memory, first.objects, last.objects, first.enemies, last.enemies, first.median, last.median);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 60;
    int level = 1;
    int most_knights = 60;
    uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes")) minutes = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--level")) level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--knights")) most_knights = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    if (!(minutes > 0) || minutes > 10000) {
        std::fprintf(stderr, "soak: --minutes must be above 0 and at most 10000\n");
        return 2;
    }
    if (level < 1 || level > cs::LevelManager::kLevelCount) {
        std::fprintf(stderr, "soak: --level must be from 1 to %d\n", cs::LevelManager::kLevelCount);
        return 2;
    }
    if (most_knights < 0) {
        std::fprintf(stderr, "soak: --knights must not be negative\n");
        return 2;
    }

    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("castle-soak-" + std::to_string(::getpid()));
    fs::create_directories(data);
    int status = 0;
    {
        cs::register_game_types();
        cs::World world(seed);
        cs::ContentLibrary content(CS_CONTENT_DIR);
        world.set_scene_source(&content);
        world.service<cs::Application>().configure({data.string(), true, {}});
        // The level given, without the tutorial (it would slow the first minutes).
        cs::Preferences::Instance().Tutorial(1);
        cs::Preferences::Instance().Level(level - 1);
        if (!content.open() || !world.load_scene_now("GamePlay")) {
            status = 2;  // the one line is written
        } else {
            status = soak(world, minutes, level, most_knights, seed);
        }
    }
    cs::reset_game_state();
    cs::KeyValueStore::set_device_directory({});
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
