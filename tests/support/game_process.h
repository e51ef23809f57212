#pragma once
// The game program (CS_GAME_BINARY, set by ctest) run as a process of its own beside the test,
// for tests of two games talking to each other. Its output goes to a file that the test can read
// while it runs. Every wait is bounded; a process still running when its handle goes is killed.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cs::test {

class GameProcess {
public:
    GameProcess() = default;
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // False when the program is not known (the test skips) or cannot start.
    bool start(const std::vector<std::string>& args, const std::filesystem::path& output);
    // The exit status, or -1 when it had not ended within `seconds` (it is then killed).
    int wait(double seconds);
    // Ends it at once, as a crash or a pulled plug would.
    void kill();
    // Freezes it (SIGSTOP) and lets it go on (SIGCONT), as a phone switching apps would.
    void stop();
    void resume();
    bool running();
    // What it has written so far.
    std::string output() const;
    // Waits up to `seconds` for `text` to appear in its output; false when it did not.
    bool wait_for_output(const std::string& text, double seconds);

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::filesystem::path output_;
};

// A port for a test's own host, different per test process and `offset` (loopback only).
int test_port(int offset);

}  // namespace cs::test
