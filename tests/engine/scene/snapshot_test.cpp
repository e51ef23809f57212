// State snapshots: objects with their registered fields, class-level members, what services
// add, and the log lines each one carries, including across trimming of the bounded log.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/snapshot.h"
#include "engine/ui/gui.h"

namespace cs {
namespace {

// Carries a plain option, a reference and a run-time state, so one behaviour covers three kinds of
// registered field.
class Lantern : public Behaviour {
public:
    float brightness = 0.5f;
    ObjectRef keeper;
    bool lit = false;
};

// The registry is given this variable's address, so it has to live as long as the registry may
// read it; namespace scope ensures that.
int g_lanterns_lit = 0;

TEST(Snapshot, ShowsObjectsFieldsClassLevelMembersServicesAndTheLog) {
    Log::clear();
    TypeRegistry::global()
        .add<Lantern>("TestLantern")
        .option("brightness", &Lantern::brightness)
        .option("keeper", &Lantern::keeper)
        .state("lit", &Lantern::lit);
    TypeRegistry::global().add_static("Lantern.lit", &g_lanterns_lit, 0);
    World world;
    Snapshotter snap;
    SceneObject* keeper = world.create("Keeper");
    SceneObject* post = world.create("Post", keeper);
    post->set_tag("Light");
    post->set_local_position({1, 2, 3});
    post->set_euler({0, 90, 0});
    auto* lantern = post->add_component<Lantern>();
    lantern->keeper = keeper->ref();
    lantern->lit = true;
    g_lanterns_lit = 1;
    // One step, which is why the snapshot's frame is 1. The box and the log line are added after
    // it and before the snapshot is taken.
    world.step(0.1f);
    world.service<Gui>().box({10, 20, 30, 40}, "hello");
    Log::error("the wick is wet");

    nlohmann::json j = snap.take(world);
    EXPECT_EQ(j["frame"], 1);
    EXPECT_EQ(j["statics"]["Lantern.lit"], 1);
    // The log was cleared at the start, so the list must match exactly. Error lines carry an
    // "error: " prefix; info lines appear bare, as "b0" does in the next test.
    EXPECT_EQ(j["log"], nlohmann::json::array({"error: the wick is wet"}));
    EXPECT_EQ(j["gui"]["boxes"][0]["text"], "hello") << "what a service adds";
    // Looks the object up by name, so the test does not depend on the order of the list. The
    // pointer leads into j, which must stay unchanged while it is used.
    const nlohmann::json* o = nullptr;
    for (const auto& e : j["objects"])
        if (e["name"] == "Post") o = &e;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ((*o)["tag"], "Light");
    EXPECT_EQ((*o)["parent"], keeper->serial());
    EXPECT_EQ((*o)["position"], nlohmann::json::array({1.0f, 2.0f, 3.0f}));
    EXPECT_NEAR((*o)["rotation"][1].get<float>(), 90, 1e-3);
    const auto& b = (*o)["behaviours"][0];
    EXPECT_EQ(b["type"], "TestLantern");
    EXPECT_EQ(b["enabled"], true);
    // Never assigned in this test, so this is the member's default; 0.5 is exact in binary and can
    // be compared with EQ.
    EXPECT_EQ(b["brightness"], 0.5f);
    EXPECT_EQ(b["keeper"], keeper->serial()) << "a reference is its object's serial";
    EXPECT_EQ(b["lit"], true);
    // The variable and the log outlive this test, so both are put back for the tests that follow.
    g_lanterns_lit = 0;
    Log::clear();
}

// Numbers run from 0 to n - 1, so the last of 1,000 "b" lines is "b999".
void write_lines(int n, const std::string& prefix) {
    for (int i = 0; i < n; ++i) Log::info(prefix + std::to_string(i));
}

TEST(SnapshotLog, EverySnapshotHoldsTheLinesSinceThePreviousOneOrCountsTheDropped) {
    Log::clear();
    World world;
    // The same Snapshotter is used throughout, because what counts as new depends on its previous
    // snapshot.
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
    // Any "a" lines trimmed by now were already in the first snapshot, so they do not count as
    // dropped.
    EXPECT_FALSE(second.contains("log_dropped"));

    // More lines than memory holds between two snapshots: the ones trimmed unread are counted.
    write_lines(25000, "c");
    nlohmann::json third = snap.take(world);
    uint64_t kept = third["log"].size();
    ASSERT_TRUE(third.contains("log_dropped"));
    // Checks the sum, not a fixed split, as the number kept depends on how the log trims: 20,000
    // kept would mean 5,000 dropped.
    EXPECT_EQ(third["log_dropped"].get<uint64_t>() + kept, 25000u);
    // The newest line survives, so trimming takes from the old end.
    EXPECT_EQ(third["log"].back(), "c24999");
    // Nothing new: an empty log and nothing dropped.
    nlohmann::json fourth = snap.take(world);
    EXPECT_TRUE(fourth["log"].empty());
    // The count covers one interval only and does not carry over from the third snapshot.
    EXPECT_FALSE(fourth.contains("log_dropped"));
    Log::clear();
}

}  // namespace
}  // namespace cs
