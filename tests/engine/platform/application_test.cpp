/*
 * Drives default_data_directory() and Application::open_url() and checks what comes out: a path, a
 * recorded launch or a log line. Each open_url test builds a WindowedApplication, whose launcher
 * stores the program and arguments instead of starting a process. The log is shared by the whole
 * process, so it is cleared just before the call whose lines are counted.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/log.h"

namespace cs {
namespace {

struct Launch {
    std::string program;
    std::vector<std::string> args;
};

// A windowed run whose opener is recorded instead of started.
struct WindowedApplication {
    // Declared before app, because members are initialised in order and app refers to a service
    // that world hands out.
    World world;
    Application& app = world.service<Application>();
    std::vector<Launch> launches;
    WindowedApplication() {
        app.configure({"/tmp/unused-data-dir", false, {}});
        // The callback captures this, so the fixture must stay where it was built: a copy's app
        // would still record into the first object's launches.
        app.set_launcher([this](const std::string& program, const std::vector<std::string>& args) {
            launches.push_back({program, args});
            return true;
        });
    }
};

// The data folder follows XDG_DATA_HOME only when it is an absolute path.
TEST(Application, DataDirectoryIgnoresAnEmptyOrRelativeXdgDataHome) {
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        // Copied into a string, since a later setenv may invalidate the pointer from getenv;
        // nullopt keeps an unset variable apart from an empty one.
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
    ::setenv("HOME", "/home/player", 1);
    const std::pair<const char*, const char*> cases[] = {
        {"/srv/data", "/srv/data/castle-siege"},
        {"", "/home/player/.local/share/castle-siege"},
        {"relative/data", "/home/player/.local/share/castle-siege"},
        {"./data", "/home/player/.local/share/castle-siege"},
    };
    for (auto [value, want] : cases) {
        ::setenv("XDG_DATA_HOME", value, 1);
        // An EXPECT rather than an ASSERT, so a mismatch cannot return before the environment is
        // restored below.
        EXPECT_EQ(default_data_directory(), want) << value;
    }
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1);
        else ::unsetenv(name);
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

TEST(Application, OpensOnlyHttpAndHttpsAddressesWithTheDesktopOpenerAndNoShell) {
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/more-games", true},
        {"http://example.com/a?b=c&d=e", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://", false},
        {"https:example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--evil", false},
        {"", false},
    };
    for (auto [address, opens] : cases) {
        SCOPED_TRACE(address);
        WindowedApplication w;
        Log::clear();
        EXPECT_EQ(w.app.open_url(address), opens);
        if (opens) {
            ASSERT_EQ(w.launches.size(), 1u);
            EXPECT_EQ(w.launches[0].program, "xdg-open");
            // The address is one whole argument, so the & in a?b=c&d=e reaches the opener as it
            // stands.
            EXPECT_EQ(w.launches[0].args, std::vector<std::string>{address});
            EXPECT_TRUE(Log::lines().empty());
        } else {
            EXPECT_TRUE(w.launches.empty());
            EXPECT_TRUE(w.app.opened().empty());
            ASSERT_EQ(Log::lines().size(), 1u);
            EXPECT_EQ(Log::lines()[0].level, LogLevel::error);
        }
    }
}

TEST(Application, AHeadlessRunLogsTheAddressInsteadOfOpeningIt) {
    WindowedApplication w;
    w.app.configure({"/tmp/unused-data-dir", true, {}});
    Log::clear();
    // True means handled, not launched: the address goes to opened() and to one info line.
    EXPECT_TRUE(w.app.open_url("https://example.com/page"));
    EXPECT_TRUE(w.launches.empty());
    EXPECT_EQ(w.app.opened(), std::vector<std::string>{"https://example.com/page"});
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0].level, LogLevel::info);
    EXPECT_TRUE(Log::contains("https://example.com/page"));
}

}  // namespace
}  // namespace cs
