// A side whose battle another game runs (the joining game of two): a deployment waits for the
// host's answer. Meanwhile the gold stays the host's, the unit button shows the order pending
// and its price is kept back; a refusal for want of gold shows the gold warning; the count of
// deployed units is the host's.

#include "game/versus/versus_link.h"
#include "support/versus_fixture.h"

namespace cs::test {
namespace {

// The orders go elsewhere; each is told to the side as pending, as the session tells it.
struct RemoteLink : VersusLink {
    CharacterManagerMultiplayer* side = nullptr;
    std::vector<int> deployments;
    bool remote() const override { return true; }
    bool both_sides_present() const override { return true; }
    void send_deploy(Vec3, int unit) override {
        deployments.push_back(unit);
        side->orderPending(unit);
    }
    void send_bomb(Vec3) override {}
    void send_move(const std::vector<SceneObject*>&, Vec3) override {}
    void send_modes() override {}
    void effect(Effect, int, int, Vec3) override {}
    void unit_died(const std::string&, const std::string&, Vec3) override {}
    void battle_ended(float, float, float, int, int) override {}
};

class PendingOrders : public VersusTest {
protected:
    RemoteLink link;
    void TearDown() override {
        VersusLink::active = nullptr;
        VersusTest::TearDown();
    }
    Color button_tint(const Side& s) { return s.cm->troops[0].button.object()->get_component<UiImage>()->color; }
};

TEST_F(PendingOrders, AnOrderWaitsForTheHostsAnswerWithTheGoldKeptBack) {
    side({.x = -30});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD", .gold = 120});
    link.side = p2.cm;
    VersusLink::active = &link;
    frames(1);
    const Color affordable = button_tint(p2);

    p2.cm->deployAt({10, 0, 0});
    frames(1);
    ASSERT_EQ(link.deployments.size(), 1u);
    EXPECT_EQ(p2.cm->gold, 120) << "the host takes the gold";
    EXPECT_EQ(p2.cm->spendableGold(), 70);
    EXPECT_EQ(p2.cm->deployed, 0) << "only the host's count counts";
    EXPECT_TRUE(w.find_all_with_tag("Player 2 unit").empty()) << "nothing spawned here";
    EXPECT_NE(button_tint(p2), affordable) << "shown pending";

    // Price 50: a second fits in what is not kept back, a third does not and warns at once.
    p2.cm->deployAt({10, 0, 5});
    p2.cm->deployAt({10, 0, 10});
    EXPECT_EQ(link.deployments.size(), 2u);
    EXPECT_TRUE(p2.part("gold warning")->active_self());
    EXPECT_EQ(p2.cm->pendingOrders, 2);

    // The host deployed one and refused the other for want of gold (its gold had gone meanwhile).
    p2.part("gold warning")->set_active(false);
    p2.cm->orderAnswered(0, true, false);
    EXPECT_FALSE(p2.part("gold warning")->active_self());
    p2.cm->orderAnswered(0, false, true);
    frames(1);
    EXPECT_TRUE(p2.part("gold warning")->active_self()) << "a refused order shows the gold warning";
    EXPECT_EQ(p2.cm->pendingOrders, 0);
    EXPECT_EQ(p2.cm->spendableGold(), p2.cm->gold);
    EXPECT_EQ(button_tint(p2), affordable) << "no longer pending";
    // An answer for nothing pending (from before a reconnection) changes nothing.
    p2.cm->orderAnswered(0, false, true);
    EXPECT_EQ(p2.cm->pendingOrders, 0);
    EXPECT_EQ(p2.cm->pendingGold, 0);
}

TEST_F(PendingOrders, ALostConnectionForgetsWhatWasPending) {
    side({.x = -30});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD", .gold = 200});
    link.side = p2.cm;
    VersusLink::active = &link;
    frames(1);
    p2.cm->deployAt({10, 0, 0});
    p2.cm->deployAt({10, 0, 5});
    EXPECT_EQ(p2.cm->spendableGold(), 100);
    p2.cm->forgetPendingOrders();
    EXPECT_EQ(p2.cm->pendingOrders, 0);
    EXPECT_EQ(p2.cm->spendableGold(), 200);
}

}  // namespace
}  // namespace cs::test
