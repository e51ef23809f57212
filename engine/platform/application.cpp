/*
 * Decides where saved data lives, opens web addresses outside the program and handles requests to
 * quit. configure() settles the data directory and hands it to KeyValueStore, whose held data
 * begin_frame() retries and the destructor finishes. An address passes the check in open_url()
 * before it reaches launcher_, which opens a browser tab or spawns a process. Spawned process ids
 * stay in children_ until begin_frame() reaps them, so it has to be called regularly.
 */
#include "engine/platform/application.h"

#include <spawn.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/key_value_store.h"

// POSIX leaves this declaration to the program; passing it on gives the opener our environment.
extern char** environ;

namespace cs {

std::string default_data_directory() {
    namespace fs = std::filesystem;
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "castle-siege").string();
    // An empty HOME counts as unset, since it would yield a relative path.
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "castle-siege").string();
    return ".castle-siege";
}

bool is_web_address(const std::string& address) {
    auto colon = address.find("://");
    if (colon == std::string::npos || colon + 3 >= address.size()) return false;
    std::string scheme = address.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") return false;
    // No control characters or spaces: an address is one token.
    return std::none_of(address.begin(), address.end(),
                        [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

namespace {

#if defined(__EMSCRIPTEN__)
// A page opens an address in a new tab, with no way back to the game's page.
bool open_in_new_tab(const std::string& address) {
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, address.c_str());
    return true;
}
#else
// True means the process started, not that it succeeded; its exit status is dropped when it is
// reaped.
bool spawn_program(const std::string& program, const std::vector<std::string>& args, std::vector<int>& children) {
    std::vector<std::string> storage;
    storage.push_back(program);
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is full, because a later push_back could move the
    // strings and leave them dangling.
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return false;
    children.push_back(pid);
    return true;
}
#endif

// Android compilers also define __linux__, so Android is tested first; likewise iOS comes before
// the general Apple case.
std::string platform_name() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return "iOS";
#elif defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Unknown";
#endif
}

}  // namespace

Application::Application(World& world) : world_(world), platform_(platform_name()) {
#if defined(__EMSCRIPTEN__)
    launcher_ = [](const std::string&, const std::vector<std::string>& args) {
        return !args.empty() && open_in_new_tab(args.front());
    };
#else
    // The lambda keeps `this` to record children, so it must not outlive this object.
    launcher_ = [this](const std::string& program, const std::vector<std::string>& args) {
        return spawn_program(program, args, children_);
    };
#endif
}

Application::~Application() {
    // WNOHANG keeps shutdown from blocking on an opener that is still running.
    for (int pid : children_) waitpid(pid, nullptr, WNOHANG);
    // Progress still waiting for a held store gets its last try before the run ends.
    KeyValueStore::finish_device();
}

void Application::configure(const ApplicationSettings& settings) {
    data_dir_ = settings.data_dir.empty() ? default_data_directory() : settings.data_dir;
    headless_ = settings.headless;
    if (!settings.identifier.empty()) identifier_ = settings.identifier;
    platform_ = settings.platform.empty() ? platform_name() : settings.platform;
    home_scene_ = settings.home_scene;
    KeyValueStore::set_device_directory(data_dir_);
}

bool Application::open_url(const std::string& address) {
    if (!is_web_address(address)) {
        Log::errorf("refused to open \"{}\": only http and https addresses are opened", address);
        return false;
    }
    // A headless run launches nothing, yet the address still joins opened_ and the call succeeds.
    if (headless_) {
        Log::infof("open address (headless run): {}", address);
    } else if (!launcher_("xdg-open", {address})) {
        Log::errorf("could not start the desktop opener for {}", address);
        return false;
    }
    opened_.push_back(address);
    return true;
}

// Unlike quit(), this ends the run even when a home scene is set.
void Application::quit_with_status(int status) {
    exit_status_ = status;
    quit_ = true;
}

void Application::quit() {
    if (!home_scene_.empty()) {
        Log::infof("quit requested: back to {}", home_scene_);
        world_.load_scene(home_scene_);
        return;
    }
    Log::info("quit requested");
    quit_ = true;
}

// waitpid gives 0 while a child runs, its pid once it has ended and -1 on error; both nonzero
// results drop the entry.
void Application::begin_frame() {
    // Saved data another program held: read or written as soon as it is free.
    KeyValueStore::retry_device();
    // Reap openers that have finished.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
                    children_.end());
}

// A scene without a text identifier leaves the current one in place, be it from configure() or an
// earlier scene.
void Application::scene_loaded() {
    const auto& s = world_.scene_settings();
    if (const Data* it = s.find("applicationIdentifier"); it && it->is_text()) identifier_ = it->as_text();
}

}  // namespace cs
