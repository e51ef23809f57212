#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace cs {
namespace {

// A fault that repeats every frame is one line the first time and a count after.
TEST(Log, ARepeatingFaultIsOneLineAndACount) {
    Log::clear();
    const uint64_t errors = Log::errors_written();
    for (int i = 0; i < 100; ++i) Log::error_repeating("agents left out", "agent " + std::to_string(i) + " left out");
    Log::error_repeating("another fault", "something else");
    EXPECT_EQ(Log::errors_written() - errors, 2u);
    EXPECT_EQ(Log::count("agent 0 left out (repeats are counted, not logged)"), 1);
    EXPECT_EQ(Log::count("agent 1 left out"), 0);
    EXPECT_EQ(Log::repeats().at("agents left out"), 100);
    EXPECT_EQ(Log::repeats().at("another fault"), 1);
    Log::clear();
    EXPECT_TRUE(Log::repeats().empty());
}

}  // namespace
}  // namespace cs
