// State snapshots: the log lines each one carries, including across trimming of the bounded
// in-memory log.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/snapshot.h"

namespace cs {
namespace {

void write_lines(int n, const std::string& prefix) {
    for (int i = 0; i < n; ++i) Log::info(prefix + std::to_string(i));
}

TEST(SnapshotLog, EverySnapshotHoldsTheLinesSinceThePreviousOneOrCountsTheDropped) {
    Log::clear();
    World world;
    Snapshotter snap;
    // Just under the bound, then 1,000 more: the in-memory log is trimmed in between.
    write_lines(19500, "a");
    nlohmann::json first = snap.take(world);
    EXPECT_EQ(first["log"].size(), 19500u);
    EXPECT_FALSE(first.contains("log_dropped"));
    write_lines(1000, "b");
    nlohmann::json second = snap.take(world);
    ASSERT_EQ(second["log"].size(), 1000u);
    EXPECT_EQ(second["log"].front(), "b0");
    EXPECT_EQ(second["log"].back(), "b999");
    EXPECT_FALSE(second.contains("log_dropped"));

    // More lines than memory holds between two snapshots: the ones trimmed unread are counted.
    write_lines(25000, "c");
    nlohmann::json third = snap.take(world);
    uint64_t kept = third["log"].size();
    ASSERT_TRUE(third.contains("log_dropped"));
    EXPECT_EQ(third["log_dropped"].get<uint64_t>() + kept, 25000u);
    EXPECT_EQ(third["log"].back(), "c24999");
    // Nothing new: an empty log and nothing dropped.
    nlohmann::json fourth = snap.take(world);
    EXPECT_TRUE(fourth["log"].empty());
    EXPECT_FALSE(fourth.contains("log_dropped"));
    Log::clear();
}

}  // namespace
}  // namespace cs
