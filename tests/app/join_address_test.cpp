// The address given to --join: one that cannot be joined is a bad argument (status 2, one line
// saying what is wrong with it); a name is taken as given, since only the network can tell
// whether it leads anywhere.

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "support/scenario_run.h"

namespace cs {
namespace {

TEST(JoinAddress, UnusableAddressesAreBadArgumentsAndNamesAreTaken) {
    struct Case {
        const char* address;
        bool taken;
    } cases[] = {
        {"127.0.0.1", true},          {"127.0.0.1:27650", true}, {"gaming-pc.local:9", true},
        {"nonexistent.invalid", true}, {"::1", false},            {"[::1]:27650", false},
        {"fd00::5", false},            {"127.0.0.1:27650:1", false}, {"127.0.0.1:0", false},
        {"host name", false},
    };
    for (const Case& c : cases) {
        const char* argv[] = {"castle-siege", "--headless", "--join", c.address};
        RunOptions o;
        EXPECT_EQ(parse_command_line(4, const_cast<char**>(argv), o), c.taken ? std::nullopt : std::optional<int>(2))
            << c.address;
    }
}

TEST(JoinAddress, TheOneLineSaysWhatIsWrong) {
    test::ScenarioRun run;
    struct Case {
        const char* address;
        const char* says;
    } cases[] = {
        {"::1", "::1 is an IPv6 address; the game's network reaches IPv4 addresses and host names only"},
        {"[::1]:27650", "is an IPv6 address"},
        {"127.0.0.1:27650:1", "\"127.0.0.1:27650:1\" has 2 \":\"; a name or IPv4 address takes one, before its port"},
    };
    for (const Case& c : cases) {
        std::string out;
        const int status = run.run_program(std::string("--headless --join '") + c.address + "'", out);
        if (status == -1) GTEST_SKIP() << "the game program is not known";
        EXPECT_EQ(status, 2) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << "one line: " << out;
    }
}

}  // namespace
}  // namespace cs
