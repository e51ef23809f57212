#include "support/battle_fixture.h"
#include "support/must.h"

namespace cs::test {
namespace {

using PurseTest = BattleTest;

TEST_F(PurseTest, AddGoldShowsItsNoticeForPointSevenSecondsAndOverlapsEndWithTheFirst) {
    CharacterManager* cm = command(100);
    int raised = 0;
    CharacterManager::OnInstance.add([&] { ++raised; });
    frames(1, 0.1f);
    EXPECT_EQ(raised, 1) << "raised once at the end of start-up";
    EXPECT_EQ(cm->gold, 100);
    ObjectRef notice = cm->addedGoldText;
    ASSERT_TRUE(notice.exists());
    EXPECT_FALSE(notice->active_self()) << "hidden at start-up";

    cm->AddGold(50);  // at t = 0.1
    EXPECT_EQ(cm->gold, 150);
    EXPECT_EQ(must(notice->get_component<UiLabel>()).text, "+50");
    frames(3, 0.1f);  // t = 0.4
    EXPECT_TRUE(notice->active_self());
    cm->AddGold(20);
    EXPECT_EQ(must(notice->get_component<UiLabel>()).text, "+20");
    frames(3, 0.1f);  // t = 0.7: 0.6 after the first call
    EXPECT_TRUE(notice->active_self());
    frames(1, 0.1f);  // 0.7 after the first call: its routine hides the label
    EXPECT_FALSE(notice->active_self());
    frames(3, 0.1f);  // the second routine ends too, hiding what is already hidden
    EXPECT_FALSE(notice->active_self());
    EXPECT_EQ(cm->gold, 170);
}

TEST_F(PurseTest, NoticeStaysUpWhilePaused) {
    CharacterManager* cm = command(0);
    frames(1);
    cm->AddGold(30);
    world().set_time_scale(0);
    frames(200);
    EXPECT_TRUE(cm->addedGoldText->active_self());
    world().set_time_scale(1);
    frames(36);  // 0.72 s
    EXPECT_FALSE(cm->addedGoldText->active_self());
}

}  // namespace
}  // namespace cs::test
