// A two-player side's army command: gold that refills to a maximum, the unit buttons, deployment
// on the own half with its warnings, tags and tints by side, the bomb, and the kill counters.

#include "engine/ui/ui_events.h"
#include "support/versus_fixture.h"

namespace cs::test {
namespace {

// Drives a side's army command through the fixture: sides are created, one frame runs so that
// start-up can finish, and then the command is called directly or fed with pointer and key input.
// Results are read back from the gold, the tagged units in the world and the parts of that side's
// HUD. Two sides are set up in each test, since they share one world and a static selection mode,
// and an action by one must not leak into the other.
class ArmyCommand : public VersusTest {
protected:
    bool shown(const Side& s, const std::string& part) { return s.part(part)->active_self(); }
};

TEST_F(ArmyCommand, GoldRefillsFromOneSecondOnEveryIntervalUpToTheMaximum) {
    Side a = side({.gold = 10, .maxGold = 12, .addGold = 5, .addGoldTime = 2});
    // The second side starts above its maximum, 20 against 12, so one run covers both the capped
    // refill and the pull down.
    Side b = side({.x = 30, .host = false, .hud = "Right HUD", .gold = 20, .maxGold = 12, .addGold = 5});
    frames(1);  // start-up: the refill timer starts here
    const double start = w.time().time;
    std::vector<std::pair<double, float>> seen;
    // Six seconds reach past the first refill at one second and further intervals of two seconds,
    // so an addition beyond the maximum would show up as a third entry.
    while (w.time().time < start + 6.0) {
        frames(1);
        // An entry is stored when the gold differs from the last one stored, so the list holds the
        // changes rather than the frames. Here 10 + 5 would be 15, is capped at 12, and gives the
        // entries 10 and 12.
        if (seen.empty() || seen.back().second != a.cm->gold) seen.push_back({w.time().time - start, a.cm->gold});
    }
    ASSERT_EQ(seen.size(), 2u) << "10, then 12 for good";
    EXPECT_EQ(seen[0].second, 10);
    EXPECT_EQ(seen[1].second, 12);
    // The moment is seen at a frame's end, so it may lie up to one frame after the exact second.
    EXPECT_NEAR(seen[1].first, 1.0, kFrame + 1e-6) << "the first refill comes one second after start-up";
    EXPECT_EQ(b.cm->gold, 12) << "gold above the maximum is pulled down to it at the first refill";
    EXPECT_EQ(a.part("Gold text")->get_component<UiLabel>()->text, "12");
    EXPECT_FLOAT_EQ(a.part("Gold bar")->get_component<UiImage>()->fill_amount, 1);
}

TEST_F(ArmyCommand, TheUnitButtonReadsPriceDamageAndLivesOnThreeLines) {
    Template t = unit_template("Tank", 100, 2.5f, "knight");
    SideSetup left;
    Side a = side(left);
    // The troop list is replaced before the first frame, because the buttons exist after that
    // frame and are read from it below.
    a.cm->troops = {{t, 50, "icon", {}}};
    side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    SceneObject* b = a.part("0");
    ASSERT_TRUE(b) << "the button is named by its index";
    EXPECT_EQ(b->get_component_in_children<UiLabel>()->text, "Price: 50\n Damage: 2.5\n Lives: 100");
    EXPECT_EQ(b->get_component<UiImage>()->sprite, "icon");
}

TEST_F(ArmyCommand, OwnHalfPressesDeployWarnOrDoNothing) {
    // The sign of side_x picks the side under test, and hit_x is where the press lands on the
    // ground.
    struct Case {
        float side_x, hit_x;
        bool deploys;
        int warning;  // 0: none, else the number of the warning shown
    };
    // The own half ends 2 units short of the middle. For the left side -2.5 deploys and -1.9
    // warns, while exactly -2 does neither, so both comparisons are strict. The right side mirrors
    // this with the other warning.
    const Case cases[] = {
        {-30, -2.5f, true, 0}, {-30, -1.9f, false, 2}, {-30, 15, false, 2}, {-30, -2, false, 0},
        {30, 2.5f, true, 0},   {30, 1.9f, false, 1},   {30, -15, false, 1}, {30, 2, false, 0},
    };
    Side left = side({.x = -30});
    Side right = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side at " << c.side_x << ", press at " << c.hit_x);
        Side& s = c.side_x < 0 ? left : right;
        const std::string own = s.cm->unitTag();
        // Units from earlier cases are still in the world, so each case compares with a fresh
        // count instead of a fixed number.
        size_t before = w.find_all_with_tag(own).size();
        float gold = s.cm->gold;
        s.cm->deployAt({c.hit_x, 0, 3});
        EXPECT_EQ(w.find_all_with_tag(own).size(), before + (c.deploys ? 1 : 0));
        // A deployment costs the price of 50, and a refused press must cost nothing.
        EXPECT_EQ(s.cm->gold, c.deploys ? gold - 50 : gold);
        EXPECT_EQ(shown(s, "Unit deploy warning 1"), c.warning == 1);
        EXPECT_EQ(shown(s, "Unit deploy warning 2"), c.warning == 2);
        frames(int(1.0f / kFrame) + 1);  // the warning has gone again
        EXPECT_FALSE(shown(s, "Unit deploy warning 1"));
        EXPECT_FALSE(shown(s, "Unit deploy warning 2"));
        // The purse is filled again after the frames have run, so that the next case cannot fail
        // for want of gold.
        s.cm->gold = 100;
    }
}

TEST_F(ArmyCommand, WithoutTheOwnHalfRuleASideDeploysOnTheOtherHalf) {
    Side a = side({.ownHalfOnly = false});
    side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    // At x = 20 this point is deep in the other half, where the own-half rule would have refused
    // it.
    a.cm->deployAt({20, 0, 0});
    EXPECT_EQ(w.find_all_with_tag("Player 1 unit").size(), 1u);
}

TEST_F(ArmyCommand, TooLittleGoldShowsTheGoldWarningForTwoSecondsAndDeploysNothing) {
    // 40 is less than the unit's price of 50, so the point on the own half is valid and the gold
    // alone stops the deployment.
    Side a = side({.gold = 40});
    side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    a.cm->deployAt({-10, 0, 0});
    EXPECT_TRUE(w.find_all_with_tag("Player 1 unit").empty());
    EXPECT_TRUE(shown(a, "gold warning"));
    // 30 frames are 1.5 seconds, so the second press falls while the warning is still up. The 11
    // frames after it bring the total to 2.05 seconds; a warning restarted by that press would
    // still be showing then.
    frames(30);
    a.cm->deployAt({-10, 0, 0});  // shown already: not restarted
    frames(11);
    EXPECT_FALSE(shown(a, "gold warning")) << "two seconds after the first press";
}

TEST_F(ArmyCommand, EachSideTagsTintsAndBombsByItsSide) {
    Side p1 = side({.x = -30});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    p1.cm->deployAt({-10, 0, 0});
    p2.cm->deployAt({10, 0, 0});
    ASSERT_EQ(units_tagged("Player 1 unit").size(), 1u);
    ASSERT_EQ(units_tagged("Player 2 unit").size(), 1u);
    CharacterMultiplayer* red = units_tagged("Player 1 unit")[0];
    CharacterMultiplayer* blue = units_tagged("Player 2 unit")[0];
    EXPECT_EQ(red->attackTag, "Player 2 unit");
    EXPECT_EQ(red->attackCastleTag, "Player 2 castle");
    EXPECT_EQ(red->healthBarFill->get_component<UiImage>()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(blue->attackTag, "Player 1 unit");
    EXPECT_EQ(blue->attackCastleTag, "Player 1 castle");
    EXPECT_EQ(blue->healthBarFill->get_component<UiImage>()->color, Color(0, 0, 1, 1));

    // Bombs: each side's blast hits only the other side's units within half its range (5).
    CharacterMultiplayer* near_red = spawn_unit(*p1.cm, {-16, 0, 0}, unit);
    // The blast at (10, 0, 4.9) is 4.9 from the blue unit at x = 10 but about 6.3 from this one at
    // x = 14, so z counts in the distance too.
    CharacterMultiplayer* far_blue = spawn_unit(*p2.cm, {14, 0, 0}, unit);
    frames(1);
    EXPECT_FALSE(p1.cm->bombReady()) << "loading takes a second";
    // Setting the progress to 1 loads both bombs without waiting.
    p1.cm->bombProgress = p2.cm->bombProgress = 1;
    p2.cm->bombAt({-10, 0, 0});
    p1.cm->bombAt({10, 0, 4.9f});
    // No frame has run since the blasts, so the units hit still exist and their lives can be read
    // through these pointers.
    EXPECT_EQ(red->lives, 0);
    EXPECT_EQ(near_red->lives, 100) << "6 units from the blast";
    EXPECT_EQ(blue->lives, 0);
    EXPECT_EQ(far_blue->lives, 100);
    EXPECT_FALSE(p1.cm->bombReady());
    float gold = p1.cm->gold;
    // This drop is aimed exactly at the remaining blue unit, so the missing load is the one thing
    // that can save it.
    p1.cm->bombAt({14, 0, 0});
    EXPECT_EQ(far_blue->lives, 100) << "an unloaded bomb cannot be dropped";
    EXPECT_EQ(p1.cm->gold, gold);
}

TEST_F(ArmyCommand, RealDeathsAreCountedOnBothSidesAndNoticedByTheOtherSide) {
    Side p1 = side({.x = -30});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    CharacterMultiplayer* archer = spawn_unit(*p2.cm, {10, 0, 0}, unit);
    // The two units are of different kinds, so the notices tell which death they belong to.
    CharacterMultiplayer* knight = spawn_unit(*p1.cm, {-10, 0, 0}, unit_template("K", 100, 10, "knight"));
    frames(2);
    p1.cm->bombProgress = 1;
    p1.cm->bombAt({10, 0, 0});
    EXPECT_EQ(archer->lives, 0);
    frames(1);  // the unit dies at its next per-frame run
    // Both commands keep both counters: a fallen Player 2 unit raises player1kills on either side,
    // which lets each show the full score.
    EXPECT_EQ(p1.cm->player1kills, 1);
    EXPECT_EQ(p2.cm->player1kills, 1);
    EXPECT_EQ(p1.cm->player2kills, 0);
    ASSERT_EQ(p1.part("Kills list")->children().size(), 1u);
    EXPECT_EQ(p1.part("Kills list")->children()[0]->get_component<UiLabel>()->text, "ENEMY ARCHER KILLED");
    EXPECT_TRUE(p2.part("Kills list")->children().empty()) << "a side sees no notice of its own losses";

    // No blow is dealt here: a unit left with half a life is already counted as dead.
    knight->lives = 0.5f;
    frames(2);
    EXPECT_EQ(p1.cm->player2kills, 1);
    EXPECT_EQ(p2.cm->player2kills, 1);
    // A single entry also shows that the earlier loss of the archer never reached this list.
    ASSERT_EQ(p2.part("Kills list")->children().size(), 1u);
    EXPECT_EQ(p2.part("Kills list")->children()[0]->get_component<UiLabel>()->text, "ENEMY KNIGHT KILLED");

    p1.cm->enemyUnitKilled("Untagged", "ghost");
    EXPECT_EQ(p1.cm->player1kills + p1.cm->player2kills, 2) << "another tag is ignored";
}

TEST_F(ArmyCommand, OnlyTheSideInPlayTakesThePointerAndTheKeys) {
    Side p1 = side({.x = -30, .camera = true});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD"});
    // With the rule left on, the second side would refuse this point anyway, and its silence would
    // prove nothing.
    p2.cm->ownHalfOnly = false;  // it could deploy at the pressed point, were it listening
    frames(1);
    // The camera must be aimed before the pointer moves, since the screen point is turned into a
    // ground point through it. Four pixels make one unit around the centre at 400: (390 - 400) / 4
    // = -2.5 and (412 - 400) / 4 = 3.
    aim_camera(p1);
    // Screen (390, 412) is ground (-2.5, 0, 3) below the top-down camera.
    input().move_pointer({390, 412});
    input().press(PointerButton::primary, {390, 412});
    frames(1);
    input().release(PointerButton::primary, {390, 412});
    frames(1);
    ASSERT_EQ(units_tagged("Player 1 unit").size(), 1u) << "no on-screen controls: a press deploys";
    EXPECT_NEAR(units_tagged("Player 1 unit")[0]->object().position().x, -2.5f, 1e-3);
    EXPECT_TRUE(units_tagged("Player 2 unit").empty());

    input().key_down("space");
    frames(1);
    // The mode is static and shared by the sides, so two listeners would switch it on and off
    // again within the frame.
    EXPECT_TRUE(CharacterManagerMultiplayer::selectionMode) << "one side flipped it, not both";
    EXPECT_EQ(p1.part("Character selection button")->get_component<UiImage>()->color, Color(1, 0, 0, 1));
}

TEST_F(ArmyCommand, TheSelectionBoxSelectsOnlyTheSidesOwnUnits) {
    Side p1 = side({.x = -30, .camera = true});
    Side p2 = side({.x = 30, .host = false, .hud = "Right HUD"});
    frames(1);
    aim_camera(p1);
    CharacterMultiplayer* mine = spawn_unit(*p1.cm, {-5, 0, 0}, unit);
    CharacterMultiplayer* theirs = spawn_unit(*p2.cm, {5, 0, 0}, unit);
    frames(1);
    // This call toggles: the first one enters selection mode, the one further down leaves it.
    p1.cm->selectCharacters();
    // Drag over ground x -10..10, z -10..10: both units lie inside the box.
    input().move_pointer({360, 360});
    input().press(PointerButton::primary, {360, 360});
    frames(1);
    input().move_pointer({440, 440});
    frames(1);
    // The selection is checked with the button still down, so units are picked while the box is
    // being dragged, not at its release.
    EXPECT_TRUE(mine->selected);
    EXPECT_FALSE(theirs->selected);
    input().release(PointerButton::primary, {440, 440});
    frames(1);
    EXPECT_FALSE(p1.cm->visible);
    p1.cm->selectCharacters();
    EXPECT_FALSE(mine->selected) << "leaving selection mode deselects the side's units";
    EXPECT_FALSE(CharacterManagerMultiplayer::target->active_self());
}

}  // namespace
}  // namespace cs::test
