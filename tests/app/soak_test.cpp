// The soak program plays the level it is given from saved data of its own: the player's progress
// in the usual data folder is neither read nor changed, and the run ends with what it measured.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/key_value_store.h"
#include "support/temp_dir.h"

namespace cs {
namespace {

namespace fs = std::filesystem;

TEST(Soak, PlaysTheLevelGivenAndLeavesThePlayersProgressAlone) {
    const fs::path soak = fs::path(CS_TEST_BINARY_DIR) / "bench" / "soak";
    if (!fs::exists(soak)) GTEST_SKIP() << "the benchmarks are not built";
    testing::TempDir home;
    const fs::path player_data = fs::path(home.path()) / "castle-siege";
    fs::create_directories(player_data);
    KeyValueStore::set_device_directory(player_data.string());
    KeyValueStore::device().set_int("level", 4);
    ASSERT_TRUE(KeyValueStore::device().flush());
    KeyValueStore::set_device_directory({});
    const auto before = fs::last_write_time(player_data / KeyValueStore::kDeviceFileName);

    const std::string command = "XDG_DATA_HOME='" + home.path() + "' '" + soak.string() +
                                "' --minutes 1 --level 2 --knights 0 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ASSERT_EQ(::pclose(p), 0) << out;

    EXPECT_EQ(out.rfind("GamePlay level 2,", 0), 0u) << out;
    EXPECT_NE(out.find("\n| 1 |"), std::string::npos) << out;
    EXPECT_NE(out.find("growth from the first minute to the last: memory"), std::string::npos) << out;
    EXPECT_EQ(fs::last_write_time(player_data / KeyValueStore::kDeviceFileName), before);
    KeyValueStore::set_device_directory(player_data.string());
    EXPECT_EQ(KeyValueStore::device().get_int("level", -1), 4) << "the player's progress as it was";
    KeyValueStore::set_device_directory({});
}

}  // namespace
}  // namespace cs
