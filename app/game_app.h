#pragma once
// The executable's run: command line, content, the world, and the frame loop, in a window where
// there is a display (unless --headless) and headless otherwise.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace cs {

struct RunOptions {
    bool headless = false;
    std::string scene;
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    std::string script;
    std::string dump;
    std::optional<double> dump_every;
    std::optional<uint64_t> seed;
    std::string data_dir;
    std::string content_dir;
    bool verbose = false;
    std::string screenshot;  // PNG of the last frame (window runs)
    double max_fps = 60;     // frame cap of window runs without vsync; 0: none
    bool no_vsync = false;
    // The two-player battle between two games: host on a port (0: the scene's default), or join
    // an address. A networked run keeps to real time (--max-fps), headless too.
    bool host = false;
    int host_port = 0;
    std::string join;
    std::optional<Vec2> window;  // window size in points (--window WxH); else the scenario's or 1280x720
};

// "1280x720" as a size; nothing when the text is not WIDTHxHEIGHT within 64..16384.
std::optional<Vec2> parse_window_size(const std::string& text);

// Parses the command line. Returns nothing to go on, or the exit code to stop with (0 after
// --help, 2 on a bad argument, with one line written).
std::optional<int> parse_command_line(int argc, char** argv, RunOptions& out);

// Runs the game; returns the process exit code (0 normal end, 2 bad argument or content).
int run_game(const RunOptions& options);


}  // namespace cs
