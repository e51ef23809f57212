/*
 * Forks and executes the game binary with its output redirected to a file, then follows it by
 * polling. A positive `pid_` means a child not yet reaped; `running()` and `kill()` reap it, store
 * `status_` and reset `pid_`, so later calls signal no stale process id. `wait()` and
 * `wait_for_output()` poll every 20 ms against a steady clock.
 */
#include "support/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace cs::test {

GameProcess::~GameProcess() {
    if (pid_ > 0) kill();
}

bool GameProcess::start(const std::vector<std::string>& args, const std::filesystem::path& output) {
    const char* game = std::getenv("CS_GAME_BINARY");
    if (!game) return false;
    output_ = output;
    std::vector<std::string> all{game};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        std::vector<char*> argv;
        // The pointers lead into the strings of `all`, which must stay unchanged until `execv`.
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(game, argv.data());
        // Reached only if `execv` fails; `_exit` skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    return true;
}

bool GameProcess::running() {
    if (pid_ <= 0) return false;
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
        // Shell style: exit code 3 gives 3, death by SIGKILL (9) gives 137.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        pid_ = -1;
        return false;
    }
    return true;
}

int GameProcess::wait(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > until) {
            kill();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

void GameProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
    status_ = 128 + SIGKILL;
    pid_ = -1;
}

void GameProcess::stop() {
    // A frozen child still counts as running, since `waitpid` without WUNTRACED does not report
    // stops.
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void GameProcess::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

std::string GameProcess::output() const {
    std::ifstream in(output_, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool GameProcess::wait_for_output(const std::string& text, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (output().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A last look catches text written during the final sleep.
    return output().find(text) != std::string::npos;
}

// Process 1000 with offset 3 gets 20000 + 16003 = 36003; offsets 0 to 15 keep neighbouring process
// ids apart.
int test_port(int offset) { return 20000 + static_cast<int>((getpid() * 16 + offset) % 30000); }

}  // namespace cs::test
