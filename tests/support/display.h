#pragma once
// Tests that need a display. Where the process has none, the test runs again in a child process
// under a virtual X server (xvfb-run) and its outcome is reported here; where that cannot be
// done either, the test is skipped.
//
//   TEST(Window, Something) {
//       CS_NEED_DISPLAY();
//       ... open windows ...
//   }

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/files.h"

namespace cs::displaytest {

enum class Display { here, elsewhere, none };

inline bool has_display() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

inline bool have_xvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// The command prefix that gives a child process a display: none where there is one already.
inline std::string display_prefix() {
    return has_display() ? std::string() : std::string("xvfb-run -a -s '-screen 0 1280x720x24' ");
}

inline std::string read_file(const std::filesystem::path& p) {
    std::string out;
    cs::read_file(p, out);
    return out;
}

inline Display display_for_this_test(std::string& why) {
    if (has_display()) return Display::here;
    if (std::getenv("CS_UNDER_XVFB")) {
        why = "no display even under xvfb-run";
        return Display::none;
    }
    if (!have_xvfb()) {
        why = "no display and no xvfb-run";
        return Display::none;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    auto log = std::filesystem::temp_directory_path() / ("cs-display-" + std::to_string(::getpid()) + "-" + info->name() + ".log");
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string cmd = "CS_UNDER_XVFB=1 " + display_prefix() + "'" + self + "' --gtest_filter='" + name + "' > '" +
                      log.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::string out = read_file(log);
    std::filesystem::remove(log);
    if (rc == 0 && out.find("[  SKIPPED ] 1 test") != std::string::npos) {
        why = "skipped under xvfb-run:\n" + out;
        return Display::none;
    }
    EXPECT_EQ(rc, 0) << "the test failed under xvfb-run:\n" << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    return Display::elsewhere;
}

}  // namespace cs::displaytest

#define CS_NEED_DISPLAY()                                                                   \
    do {                                                                                    \
        std::string cs_why_;                                                                \
        auto cs_d_ = ::cs::displaytest::display_for_this_test(cs_why_);                     \
        if (cs_d_ == ::cs::displaytest::Display::elsewhere) return;                         \
        if (cs_d_ == ::cs::displaytest::Display::none) GTEST_SKIP() << cs_why_;             \
    } while (0)
