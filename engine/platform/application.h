#pragma once
// Application services: where saved data lives, whether the run has a window, the platform's
// name, the application identifier, opening a web address outside the game, and quitting.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace cs {

// $XDG_DATA_HOME/castle-siege, else ~/.local/share/castle-siege.
std::string default_data_directory();

// Whether `address` is one we open: an http or https address with something after "//".
bool is_web_address(const std::string& address);

struct ApplicationSettings {
    std::string data_dir;    // empty: the default data directory
    bool headless = true;    // no window: addresses are logged instead of opened
    std::string identifier;  // may also come from a scene's settings ("applicationIdentifier")
    std::string platform;    // empty: the platform the game was built for (tests name another)
    // Where quitting leads where a program cannot end itself (a page in a browser); empty:
    // quitting ends the run.
    std::string home_scene;
};

class Application : public Service {
public:
    // Starts a program with arguments, without a shell; false when it could not be started.
    using Launcher = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

    explicit Application(World& world);
    ~Application() override;

    // Sets the run's values; the device's key-value store follows the data directory.
    void configure(const ApplicationSettings& settings);

    const std::string& data_dir() const { return data_dir_; }
    bool is_headless() const { return headless_; }
    // "Android", "iOS", "Linux", "Windows", "macOS" or "Unknown".
    const std::string& platform() const { return platform_; }
    const std::string& identifier() const { return identifier_; }

    // Opens an http or https address with the desktop's opener (logged instead when headless);
    // anything else is refused with one log line. True when the address was opened or logged.
    bool open_url(const std::string& address);
    // The addresses accepted so far, opened or logged.
    const std::vector<std::string>& opened() const { return opened_; }
    // Replaces how the opener is started (the default spawns it and reaps it later).
    void set_launcher(Launcher launcher) { launcher_ = std::move(launcher); }

    // Ends the run, or with a home scene set, loads it instead.
    void quit();
    // Quits with this exit status (a run that could not do what it was started for).
    void quit_with_status(int status);
    bool quit_requested() const { return quit_; }
    int exit_status() const { return exit_status_; }

    void begin_frame() override;
    void scene_loaded() override;

private:
    World& world_;
    std::string data_dir_;
    bool headless_ = true;
    std::string platform_;
    std::string identifier_;
    std::string home_scene_;
    std::vector<std::string> opened_;
    Launcher launcher_;
    std::vector<int> children_;  // opener processes not yet reaped
    bool quit_ = false;
    int exit_status_ = 0;
};

}  // namespace cs
