// Colour-blind-safe side colours on the game's own battle scenes: the red side turns orange when
// the setting is on, at the scene's load, for units spawned later and when the setting changes;
// everything else keeps its colour.

#include "game/levels/side_colours.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/view/mesh.h"
#include "game/levels/settings.h"
#include "support/game_world.h"
#include "support/scenario_run.h"

namespace cs {
namespace {

// Each colour and its Safe partner form a pair that the scenes' swap table is expected to hold.
// The values must agree with the content to within the tolerance of near, so a recoloured scene
// needs a change here too.
constexpr Color kEnemyCloth{0.78f, 0.12f, 0.1f};     // enemy units' cloth and the enemy castle's roofs
constexpr Color kEnemyClothSafe{0.93f, 0.52f, 0.06f};
constexpr Color kEnemyBar{0.9f, 0.25f, 0.2f};        // the enemy castle's strength bar
constexpr Color kEnemyBarSafe{0.94f, 0.56f, 0.08f};
constexpr Color kEnemyHealthFull{1.0f, 0.38f, 0.2f};
constexpr Color kEnemyHealthFullSafe{1.0f, 0.67f, 0.16f};
constexpr Color kPlayerBlue{0.16f, 0.32f, 0.88f};
constexpr Color kPlayerBar{0.25f, 0.45f, 0.95f};

// Compares with a tolerance because colours pass through float arithmetic and JSON. Alpha counts
// as well: the same red at another transparency is no match.
bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

// Walks depth first, an object's own shapes before those of its children. The order stays the same
// for an unchanged tree, which lets two results be compared index by index.
std::vector<Color> mesh_colours(const SceneObject& root) {
    std::vector<Color> out;
    for (MeshShape* m : root.get_components<MeshShape>()) out.push_back(m->color);
    for (SceneObject* c : root.children()) {
        std::vector<Color> more = mesh_colours(*c);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

int count(const std::vector<Color>& colours, Color c) {
    int n = 0;
    for (Color x : colours) n += near(x, c);
    return n;
}

class SideColoursOnContent : public test::GameWorldTest {
protected:
    // Only saves; it recolours nothing that is already loaded, so call it before the scene loads.
    // Loading first keeps the other settings as they were.
    void save_colour_blind(bool on) {
        Settings s = Settings::load();
        s.colourBlind = on;
        s.save();
    }
    SceneObject* spawn(const std::string& template_name) {
        return world().spawn(world().find_template(template_name), {0, 0, 10}, Quat::identity());
    }
    // A missing image gives a default colour, so the caller's check fails with a message where a
    // null pointer would crash the test.
    Color image(const std::string& name) {
        auto* i = on<UiImage>(name);
        return i ? i->color : Color{};
    }
    // The same fallback covers a unit without the bar or without a slider on it.
    Color health_full(SceneObject& unit) {
        SceneObject* bar = unit.child("Health/Healthbar");
        auto* s = bar ? bar->get_component<UiSlider>() : nullptr;
        return s ? s->fill_full : Color{};
    }
};

TEST_F(SideColoursOnContent, TheRedSideTurnsOrangeWithTheSettingAndBackWithout) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "colour-blind colours" : "usual colours");
        // The order matters: a new world, then the saved setting, then the battle, whose load
        // picks the colours. A setting saved after the load would not be seen.
        make_world();
        save_colour_blind(on);
        battle(19);  // the last level: the whole enemy castle stands
        const Color cloth = on ? kEnemyClothSafe : kEnemyCloth;
        EXPECT_TRUE(near(image("Enemy castle strength bar"), on ? kEnemyBarSafe : kEnemyBar));
        EXPECT_TRUE(near(image("Player castle strength bar"), kPlayerBar)) << "blue stays blue";
        std::vector<Color> roofs = mesh_colours(*named("Enemy corner tower left"));
        EXPECT_GT(count(roofs, cloth), 0);
        // Finding the expected cloth is not enough, since a half-recoloured tower would pass; the
        // other colour of the pair must be absent too.
        EXPECT_EQ(count(roofs, on ? kEnemyCloth : kEnemyClothSafe), 0);

        // Units made after the scene loaded: the enemy's in its side's colours, the player's blue.
        SceneObject* orc = spawn("Orc");
        ASSERT_NE(orc, nullptr);
        EXPECT_GT(count(mesh_colours(*orc), cloth), 0);
        EXPECT_TRUE(near(health_full(*orc), on ? kEnemyHealthFullSafe : kEnemyHealthFull));
        SceneObject* knight = spawn("Knight");
        ASSERT_NE(knight, nullptr);
        EXPECT_GT(count(mesh_colours(*knight), kPlayerBlue), 0);

        // The minimap's enemy marks follow the table too.
        GuiStyle mark;
        // A style that belongs to no scene object, passed through the same table: 1, 0.3, 0.25
        // becomes 1, 0.6, 0.12 with the setting on and comes back as it was with it off.
        mark.color = {1, 0.3f, 0.25f, 1};
        EXPECT_TRUE(near(SideColours::shade(world(), mark).color, on ? Color{1, 0.6f, 0.12f, 1} : mark.color));
    }
}

TEST_F(SideColoursOnContent, ChangingTheSettingRecoloursTheSceneAtOnceBothWays) {
    // No setting is saved here, so the battle starts in the usual colours and the later calls
    // alone cause the changes.
    battle(0);
    SceneObject* orc = spawn("Orc");
    ASSERT_NE(orc, nullptr);
    const std::vector<Color> usual = mesh_colours(*orc);
    ASSERT_GT(count(usual, kEnemyCloth), 0);

    SideColours::setting_changed(world(), true);
    EXPECT_TRUE(near(image("Enemy castle strength bar"), kEnemyBarSafe));
    EXPECT_EQ(count(mesh_colours(*orc), kEnemyCloth), 0);
    // Equal counts mean that each red part became orange and no other part did. Had the orc three
    // red parts, exactly three orange ones would be expected.
    EXPECT_EQ(count(mesh_colours(*orc), kEnemyClothSafe), count(usual, kEnemyCloth));
    EXPECT_TRUE(near(health_full(*orc), kEnemyHealthFullSafe));
    SideColours::setting_changed(world(), true);  // again: nothing more changes
    EXPECT_TRUE(near(image("Enemy castle strength bar"), kEnemyBarSafe));

    SideColours::setting_changed(world(), false);
    EXPECT_TRUE(near(image("Enemy castle strength bar"), kEnemyBar));
    const std::vector<Color> back = mesh_colours(*orc);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(back.size(), usual.size());
    for (size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(near(back[i], usual[i])) << "part " << i;
}

TEST_F(SideColoursOnContent, TheVersusRedSideTurnsOrangeItsBlueSideStays) {
    // Saved before the scene loads, as this test relies on the colours chosen at load and never
    // calls setting_changed.
    save_colour_blind(true);
    ASSERT_TRUE(world().load_scene_now("Versus"));
    frames(3);
    const Color orange{1, 0.55f, 0, 1}, blue{0, 0, 1, 1};
    // Player 1 (red) plays the left half: its bar on the left, the other side's on the right.
    auto bar = [&](const char* path) {
        // Looked up by full path, because a name alone would not say which half's display the bar
        // belongs to.
        ObjectRef o = world().find(path);
        auto* i = o ? o->get_component<UiImage>() : nullptr;
        return i ? i->color : Color{};
    };
    EXPECT_TRUE(near(bar("Canvas/Left HUD/Left castle strength bar"), orange));
    EXPECT_TRUE(near(bar("Canvas/Left HUD/Right castle strength bar"), blue));
    int orange_flags = 0, blue_flags = 0;
    for (const ObjectRef& f : world().find_all_with_tag("Flag")) {
        Color c = f->get_component<MeshShape>()->color;
        // A flag counts only if colour and place agree, so an orange flag on the right half adds
        // nothing. Each object tagged Flag needs a MeshShape, as the pointer is used unchecked.
        orange_flags += near(c, orange) && f->position().x < 0;
        blue_flags += near(c, blue) && f->position().x > 0;
    }
    EXPECT_GT(orange_flags, 0);
    EXPECT_GT(blue_flags, 0);
}

// Red must lead both other channels by more than 0.3. The enemy cloth passes with 0.78 against
// 0.12 and 0.1, and so does its orange partner, with 0.93 against 0.52 and 0.06. A grey is neither
// reddish nor bluish.
bool reddish(Color c) { return c.r > c.g + 0.3f && c.r > c.b + 0.3f; }
// The lead over green is only 0.2 here, so lighter blues still count.
bool bluish(Color c) { return c.b > c.r + 0.3f && c.b > c.g + 0.2f; }

// Every unit wears its own side's colours only, health bar included, in both battles; a fallen
// piece leaves a ruin in its side's colours.
TEST_F(SideColoursOnContent, EveryUnitAndRuinWearsItsOwnSidesColoursOnly) {
    struct Case {
        const char* name;
        bool red_side;
    };
    const Case cases[] = {
        {"Knight", false}, {"Archer", false}, {"Wizard", false}, {"Skeleton", false},
        {"Orc", true}, {"OrcArcher", true}, {"Brute", true}, {"EnemyRuin", true}, {"PlayerRuin", false},
        {"VersusRedKnight", true}, {"VersusRedArcher", true}, {"VersusRedBrute", true}, {"VersusRedRuin", true},
        {"VersusBlueKnight", false}, {"VersusBlueArcher", false}, {"VersusBlueBrute", false},
        {"VersusBlueRuin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looks at the template itself, without spawning it or loading a battle, so the colours
        // are those stored in the content.
        ObjectRef t = world().find_template(c.name);
        ASSERT_TRUE(t.exists());
        std::vector<Color> colours = mesh_colours(*t);
        // A template without this child is judged by its meshes alone.
        if (SceneObject* bar = t->child("Health/Healthbar")) {
            auto* s = bar->get_component<UiSlider>();
            ASSERT_NE(s, nullptr);
            colours.insert(colours.end(), {s->fill_empty, s->fill_half, s->fill_full});
            // Stricter than the test for meshes: a fill may not be neutral, it has to show the
            // side at each of the three levels.
            for (Color f : {s->fill_empty, s->fill_half, s->fill_full}) EXPECT_TRUE(c.red_side ? reddish(f) : bluish(f));
        }
        int own = 0;
        for (Color x : colours) {
            // Neutral parts such as greys pass here, which is why own is counted: a unit made only
            // of neutral parts would otherwise pass without showing a side.
            EXPECT_FALSE(c.red_side ? bluish(x) : reddish(x)) << x.r << ", " << x.g << ", " << x.b;
            own += c.red_side ? reddish(x) : bluish(x);
        }
        EXPECT_GT(own, 0) << "shows its side";
    }
}

// As a player does it: the switch on the settings screen, then the battle comes up in blue and
// orange; switched off again, the next battle is red again.
TEST(SideColoursScenario, TheSettingsSwitchColoursTheNextBattle) {
    test::ScenarioRun run;
    // The switch is clicked at 0.2 and again at 0.9, each time before a battle loads, so the first
    // dump is taken with the setting on and the second with it off.
    auto snaps = run.play(test::ScenarioRun::script("MainMenu", 0.02f, 1280, 720, R"(
        {"at": 0.1, "click": "Settings button"},
        {"at": 0.2, "click": "Colours switch"},
        {"at": 0.3, "load_scene": "GamePlay"},
        {"at": 0.5, "dump": true},
        {"at": 0.6, "load_scene": "MainMenu"},
        {"at": 0.8, "click": "Settings button"},
        {"at": 0.9, "click": "Colours switch"},
        {"at": 1.0, "load_scene": "GamePlay"},
        {"at": 1.2, "dump": true},
        {"at": 1.3, "quit": true})"));
    ASSERT_EQ(snaps.size(), 3u);  // the two dumps and the one at the end
    // The dump stores a colour as an array in the order red, green, blue, alpha.
    auto bar = [](const nlohmann::json& snap) {
        nlohmann::json c = test::snapshot_behaviour(snap, "Enemy castle strength bar", "UiImage")["color"];
        return Color{c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
    };
    EXPECT_TRUE(near(bar(snaps[0]), kEnemyBarSafe));
    EXPECT_EQ(test::snapshot_behaviour(snaps[0], "Side colours", "SideColours")["colourBlind"], true);
    EXPECT_TRUE(near(bar(snaps[1]), kEnemyBar));
}

TEST(SideColours, KeepsEachColoursTransparencyAndRefusesATableItCouldNotTurnBack) {
    SideColours table;
    // A table filled by hand needs no world or scene, so the swap rules can be checked alone.
    table.swaps = {{kEnemyCloth, kEnemyClothSafe}, {kEnemyBar, kEnemyBarSafe}};
    EXPECT_EQ(table.validate(), "");
    table.colourBlind = true;
    // Alpha plays no part in the match and is carried over: the cloth red at 0.2 becomes the
    // orange at 0.2.
    EXPECT_TRUE(near(table.shade({0.78f, 0.12f, 0.1f, 0.2f}), {0.93f, 0.52f, 0.06f, 0.2f}));
    EXPECT_TRUE(near(table.shade(kPlayerBlue), kPlayerBlue));
    table.colourBlind = false;
    EXPECT_TRUE(near(table.shade(kEnemyCloth), kEnemyCloth));

    // The orange is now the result of one row and the source of another. An orange part could then
    // be a changed red or an original, so switching back would have no single answer, and validate
    // has to say so.
    table.swaps.push_back({kEnemyClothSafe, {1, 1, 0}});
    EXPECT_NE(table.validate().find("could not be turned back"), std::string::npos) << table.validate();
}

}  // namespace
}  // namespace cs
