#include "app/game_app.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/demo_behaviours.h"
#include "app/scenario.h"
#include "engine/audio/device_audio.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/summary.h"
#include "engine/engine_services.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/platform/application.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/snapshot.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_events.h"
#include "game/game.h"

namespace cs {

std::optional<Vec2> parse_window_size(const std::string& text) {
    unsigned w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%u%c%u%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return std::nullopt;
    if (w < 64 || h < 64 || w > 16384 || h > 16384) return std::nullopt;
    return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

namespace {

constexpr double kMaxSeconds = 1e9;
constexpr double kMaxFrameRate = 1000;

// The whole text as a decimal number (no leading or trailing space, no hexadecimal).
// The form is checked here and the value read by strtod, since not every standard library reads
// floating-point numbers with from_chars (the browser build's does not).
std::optional<double> parse_number(const std::string& v) {
    size_t i = 0, digits = 0;
    auto digit = [&](size_t at) { return at < v.size() && std::isdigit(static_cast<unsigned char>(v[at])); };
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    for (; digit(i); ++i) ++digits;
    if (i < v.size() && v[i] == '.')
        for (++i; digit(i); ++i) ++digits;
    if (digits == 0) return std::nullopt;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
        if (!digit(i)) return std::nullopt;
        while (digit(i)) ++i;
    }
    if (i != v.size()) return std::nullopt;
    const double d = std::strtod(v.c_str(), nullptr);
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// Digits only, within 64 bits.
std::optional<uint64_t> parse_whole_number(const std::string& v) {
    uint64_t n = 0;
    if (v.empty() || !std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<int> parse_command_line(int argc, char** argv, RunOptions& o) {
    CLI::App app{"Castle Siege: a castle-siege battle game"};
    // Seconds a run or a dump interval may last: finite and above 0, and at most about 30 years
    // (infinity or 1e300 would be a run that never ends, not a count).
    const CLI::Validator seconds(
        [](std::string& v) {
            std::optional<double> d = parse_number(v);
            if (!d) return std::string("must be a number");
            return *d > 0 && *d <= kMaxSeconds ? std::string() : fmt::format("must be above 0 and at most {:g}", kMaxSeconds);
        },
        "> 0");
    const CLI::Validator whole_number(
        [](std::string& v) { return parse_whole_number(v) ? std::string() : std::string("must be a whole number from 0 to 18446744073709551615"); },
        "0, 1, 2, ...");
    const CLI::Validator count(
        [](std::string& v) {
            auto n = parse_whole_number(v);
            return n && *n > 0 ? std::string() : std::string("must be a whole number from 1 to 18446744073709551615");
        },
        "1, 2, 3, ...");
    app.add_flag("--headless", o.headless, "Run without a window (the default where there is no display)");
    app.add_option("--scene", o.scene, "Scene to start with (default: the first of the build list)");
    auto* sec = app.add_option("--seconds", o.seconds, "Stop after this many seconds (game time when headless or scripted, real time in a window)")
                    ->check(seconds);
    app.add_option("--frames", o.frames, "Stop after this many frames")->check(count)->excludes(sec);
    app.add_option("--script", o.script, "Scenario script (JSON) to play")->check(CLI::ExistingFile);
    app.add_option("--dump", o.dump, "Write state snapshots to this file, one JSON line each");
    app.add_option("--dump-every", o.dump_every, "Also write a snapshot every this many seconds")
        ->check(seconds);
    app.add_option("--seed", o.seed, "Seed of the random source")->check(whole_number);
    const CLI::Validator not_empty([](std::string& v) { return v.empty() ? std::string("must not be empty") : std::string(); },
                                   "not empty");
    app.add_option("--data-dir", o.data_dir, "Where saved data lives (default: the XDG data home)")->check(not_empty);
    app.add_option("--content", o.content_dir, "Content folder (default: the game's own)");
    app.add_flag("--verbose", o.verbose, "Echo every log line to standard error");
    app.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file (needs a window)");
    app.add_option("--max-fps", o.max_fps, "Frame cap of a window without vsync (0: none)")
        ->check(CLI::Validator(
            [](std::string& v) {
                std::optional<double> d = parse_number(v);
                return d && (*d == 0 || (*d >= 1 && *d <= kMaxFrameRate))
                           ? std::string()
                           : fmt::format("must be 0 (no cap) or a number from 1 to {:g}", kMaxFrameRate);
            },
            "0 or 1 to 1000"));
    app.add_flag("--no-vsync", o.no_vsync, "Do not wait for the display's vertical sync");
    std::vector<std::string> host_args;
    auto* host = app.add_option("--host", host_args, "Host the two-player battle on this port (default: the scene's)")
                     ->expected(0, 1);
    app.add_option("--join", o.join, "Join the two-player battle hosted at ADDRESS[:PORT]")->excludes(host);
    std::string window;
    app.add_option("--window", window, "Window size in points, WIDTHxHEIGHT (default 1280x720)")
        ->check(CLI::Validator(
            [](std::string& v) {
                return parse_window_size(v) ? std::string() : std::string("must be WIDTHxHEIGHT, e.g. 1280x720");
            },
            "WxH"));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "castle-siege: %s (see --help)\n", e.what());
        return 2;
    }
    if (host->count() > 0) {
        o.host = true;
        if (!host_args.empty()) {
            try {
                size_t used = 0;
                int p = std::stoi(host_args.front(), &used);
                if (used != host_args.front().size() || p < 1 || p > 65535) throw std::out_of_range("port");
                o.host_port = p;
            } catch (...) {
                std::fprintf(stderr, "castle-siege: --host: the port must be a number from 1 to 65535 (see --help)\n");
                return 2;
            }
        }
    }
    if (!o.join.empty()) {
        NetAddress a;
        std::string error;
        if (!parse_net_address(o.join, 1, a, error)) {
            std::fprintf(stderr, "castle-siege: --join: %s (see --help)\n", error.c_str());
            return 2;
        }
        if (!Network::kReachesIpv6 && a.host.find(':') != std::string::npos) {
            std::fprintf(stderr, "castle-siege: --join: %s is an IPv6 address; the game's network reaches IPv4 "
                                 "addresses and host names only (see --help)\n",
                         o.join.c_str());
            return 2;
        }
    }
    if (!window.empty()) o.window = parse_window_size(window);
    if (o.data_dir.empty()) o.data_dir = default_data_directory();
    if (o.content_dir.empty()) {
        if (const char* env = std::getenv("CS_CONTENT_DIR"); env && *env)
            o.content_dir = env;
        else
            o.content_dir = CS_CONTENT_DIR;
    }
    return std::nullopt;
}

namespace {

// `errors_before`: the error lines written before the run, which are not its own.
// `wall_seconds`: how long the run took on the clock. The scene objects shown per tag are for the
// maintainer, under --verbose.
void print_summary(const World& world, const std::string& scene, uint64_t errors_before, double wall_seconds,
                   bool verbose) {
    std::printf("Castle Siege: %s, %llu frames, %.1f s of game time\n", scene.c_str(),
                static_cast<unsigned long long>(world.time().frame), world.time().time);
    if (wall_seconds > 0)
        std::printf("  wall time: %.2f s, game time at %.1f times real time\n", wall_seconds, world.time().time / wall_seconds);
    else
        std::printf("  wall time: %.2f s\n", wall_seconds);
    if (verbose) {
        std::map<std::string, int> by_tag;
        for (SceneObject* o : world.objects())
            if (o->shown() && o->tag() != "Untagged") by_tag[o->tag()]++;
        std::printf("  objects shown by tag:\n");
        for (auto& [tag, n] : by_tag) std::printf("    %-22s %d\n", (tag + ":").c_str(), n);
    }
    std::vector<std::string> lines;
    for (SceneObject* o : world.objects())
        for (const auto& c : o->components())
            if (auto* s = c->as<const SummaryProvider>()) s->summarize(lines);
    for (auto& l : lines) std::printf("  %s\n", l.c_str());
    uint64_t errors = Log::errors_written() - errors_before;
    if (errors) std::printf("  %llu error line(s) in the log\n", static_cast<unsigned long long>(errors));
    for (const auto& [kind, times] : Log::repeats())
        if (times > 1) std::printf("  %s: %lld time(s)\n", kind.c_str(), times);
}

}  // namespace

int run_game(const RunOptions& o) {
    Log::set_echo(true, o.verbose);
    const uint64_t errors_before = Log::errors_written();
    Snapshotter snap;  // the first snapshot reports this run's lines from here on
    register_game_types();
    register_demo_types();
    reset_game_state();

    Scenario scenario;
    if (!o.script.empty()) {
        std::string text, error;
        if (!read_file(o.script, text, &error)) {
            std::fprintf(stderr, "castle-siege: the script %s: %s\n", o.script.c_str(), error.c_str());
            return 2;
        }
        if (!Scenario::parse(text, scenario, error)) {
            std::fprintf(stderr, "castle-siege: bad script %s: %s\n", o.script.c_str(), error.c_str());
            return 2;
        }
    }

    ContentLibrary content(o.content_dir);
    if (!content.open()) return 2;  // the one line is already written

    uint64_t seed = o.seed ? *o.seed : scenario.seed.value_or(1);
    World world(seed);
    world.set_scene_source(&content);
    world.set_screen_size(o.window ? *o.window : scenario.screen.value_or(Vec2{1280, 720}));
    make_engine_services(world);
    // ---- window or headless ----
    // A window where there is a display and no --headless; a window that cannot open leaves a
    // headless run with one line saying why.
    Renderer* renderer = nullptr;
    {
        bool no_display = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
        std::unique_ptr<Renderer> r;
        if (!o.headless && !no_display) {
            WindowOptions wo;
            wo.size = world.screen_size();
            wo.vsync = !o.no_vsync;
            wo.sprite_dir = (std::filesystem::path(o.content_dir) / "sprites").string();
            std::string error;
            r = make_window_renderer(world, wo, error);
            if (!r) Log::error(error + "; running headless");
        }
        if (!r) r = std::make_unique<NullRenderer>(world);
        renderer = r.get();
        install_renderer(world, std::move(r));
        // Application services: saved data in the data directory; with no window web addresses
        // are logged instead of opened.
        world.service<Application>().configure({o.data_dir, !renderer->has_window(), {}});
    }
    const bool windowed = renderer->has_window();
    // Sound: a person's window run plays through the audio device; headless, scripted and counted
    // runs (tests, screenshots) play no sound and need no device. No device is one line.
    if (windowed && !o.seconds && !o.frames && o.script.empty()) {
        std::string error;
        auto audio = make_device_audio(world, (std::filesystem::path(o.content_dir) / "sounds").string(), error);
        if (audio) install_audio(world, std::move(audio));
        else Log::info(error);
    }
    apply_player_settings(world.service<Audio>());
    if (!o.screenshot.empty() && !windowed) {
        std::fprintf(stderr, "castle-siege: --screenshot needs a window (a display and no --headless)\n");
        return 2;
    }

    // Hosting or joining plays the two-player battle, each game its own side.
    const bool networked = o.host || !o.join.empty();
    if (networked) choose_network_battle({o.host, o.host_port, o.join, !windowed});
    std::string scene = !o.scene.empty()             ? o.scene
                        : networked                  ? std::string("Versus")
                        : !scenario.scene.empty()    ? scenario.scene
                                                     : content.scene_name(0);
    if (content.scene_index(scene) < 0) {
        std::fprintf(stderr, "castle-siege: no scene \"%s\" in the build list\n", scene.c_str());
        return 2;
    }
    if (!world.load_scene_now(scene)) return 2;

    std::ofstream dump;
    if (!o.dump.empty()) {
        dump.open(o.dump, std::ios::trunc);
        if (!dump) {
            std::fprintf(stderr, "castle-siege: cannot write the dump %s\n", o.dump.c_str());
            return 2;
        }
    }
    auto write_snapshot = [&] {
        // Built only when asked for; text that is not UTF-8 (a folder name, a library's message)
        // is written with replacement characters rather than stopping the run.
        if (dump.is_open()) dump << snap.take(world).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    };

    const float dt = scenario.frame_time.value_or(1.0f / 60.0f);
    ScenarioPlayer player(world, scenario);
    player.set_dump_handler(write_snapshot);
    // A scripted click is a real press and release at the button's centre, through the input
    // service and the interface's event system.
    player.set_click_handler([](World& w, const std::string& name) { return w.service<UiEvents>().click_object(name); });

    // How long to run: the command line, else the scenario (to its quit or last step and a
    // second more), else a one-minute demo (headless) or until the window closes.
    const bool scripted = !o.script.empty();
    const bool open_ended = windowed && !o.seconds && !o.frames && !scripted;
    // A networked run without a limit lasts until the battle is over.
    double limit_seconds = o.seconds ? *o.seconds
                           : networked && !o.frames ? 1e12
                           : scripted ? scenario.last_step_time() + 1.0 : 60.0;
    // A window run by a person steps by the real frame time; scripted, counted and headless runs
    // by the fixed frame time, so they play the same in a window as without one.
    const bool fixed_steps = !open_ended;
    double next_dump = o.dump_every ? *o.dump_every : -1;
    uint64_t frame = 0;
    double real = 0;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now(), frame_start = last;
    const auto run_start = last;
    for (;;) {
        if (fixed_steps) real = static_cast<double>(frame) * dt;
        if (!open_ended && (o.frames ? frame >= *o.frames : real + 1e-9 >= limit_seconds)) break;
        if (!renderer->poll_events()) break;
        player.before_frame(real, dt);
        if (player.failed()) return 2;  // the one line is written
        if (player.quit_requested() || world.service<Application>().quit_requested()) break;
        float step = dt;
        if (!fixed_steps) {
            auto now = Clock::now();
            step = std::min(0.1f, std::chrono::duration<float>(now - last).count());
            last = now;
            real += step;
        }
        world.step(step);
        ++frame;
        // Two games keep the same clock: a networked run keeps to real time, headless too (also
        // one that hosts or joins from the menu, while its network is open).
        const Network* network = world.find_service<Network>();
        const bool keeps_real_time = networked || (network && network->open());
        if ((windowed && !renderer->vsync() && o.max_fps > 0) || (keeps_real_time && !windowed && o.max_fps > 0)) {
            // Frame cap: sleep out the rest of this frame's share of a second.
            auto due = frame_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.max_fps));
            if (due > Clock::now()) std::this_thread::sleep_until(due);
            frame_start = std::max(due, Clock::now() - std::chrono::milliseconds(100));
        }
        if (next_dump > 0 && world.time().real + 1e-9 >= next_dump) {
            write_snapshot();
            next_dump += *o.dump_every;
        }
    }
    write_snapshot();
    if (dump.is_open() && !dump.flush()) {
        std::fprintf(stderr, "castle-siege: cannot write the dump %s\n", o.dump.c_str());
        return 2;
    }
    if (!o.screenshot.empty()) {
        // The last frame once more, drawn into the file: world state and GUI boxes are as shown.
        renderer->request_screenshot(o.screenshot);
        renderer->render();
        renderer->after_gui();
        if (!renderer->screenshot_written()) return 2;
    }
    print_summary(world, world.scene_name(), errors_before,
                  std::chrono::duration<double>(Clock::now() - run_start).count(), o.verbose);
    return world.service<Application>().exit_status();
}

}  // namespace cs
