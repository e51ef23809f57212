// The army command on a small scene built in code: a camera at the origin looking along +z with a
// 90° view on an 800 x 800 screen (so a point (x, y, 1) shows at ((x + 1) * 400, (y + 1) * 400)),
// a wall of battle ground across the view, the interface objects it finds, and unit templates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/picking/screen_ray.h"
#include "engine/view/camera.h"
#include "engine/view/lights.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"
#include "game/battle/character.h"
#include "game/battle/character_manager.h"
#include "game/controls/mobile.h"
#include "game/game_types.h"
#include "support/must.h"

namespace cs {
namespace {

constexpr float kFrame = 0.1f;
const Vec2 kCentre{400, 400};  // over the ground wall
const Vec2 kPanel{100, 400};   // over an interface panel, with the ground behind it

class Command : public ::testing::Test {
protected:
    void SetUp() override {
        register_game_types();
        CharacterManager::selectionMode = false;
        Mobile::deployMode = false;
        Mobile::selectionModeMove = false;
        Log::clear();
        w.set_screen_size({800, 800});
        w.create("Main Camera")->add_component<CameraView>()->field_of_view = 90;
        SceneObject* ground = w.create("Ground");
        ground->set_tag("Battle ground");
        ground->set_position({0, 0, 20});
        ground->add_component<CollisionBox>()->size = {400, 400, 1};
        // An interface panel over the left quarter of the screen.
        SceneObject* panel = w.create("Panel");
        auto* pl = panel->add_component<UiLayout>();
        pl->anchor_low = {0, 0};
        pl->anchor_high = {0.25f, 1};
        pl->size = {0, 0};
        panel->add_component<UiImage>();

        w.create("target");
        w.create("Character selection button")->add_component<UiImage>();
        w.create("Character buttons");
        w.create("gold text")->add_component<UiLabel>();
        w.create("added gold text")->add_component<UiLabel>();
        w.create("gold warning");
        w.create("Loading bar")->add_component<UiImage>();
        w.create("Bomb button")->add_component<UiButton>();
        w.create("Bomb range")->add_component<ConeLight>();

        SceneObject* button = w.create_template("Button");
        button->add_component<UiButton>();
        button->add_component<UiImage>();
        button->add_component<UiOutline>();
        w.create("Price", button)->add_component<UiLabel>();
        SceneObject* unit = w.create_template("Unit");
        unit->set_tag("Knight");
        unit->set_local_rotation(Quat::euler(0, 90, 0));
        unit->add_component<Character>()->set_enabled(false);
        effect = w.create_template("Effect");
        boom = w.create_template("Boom");

        cm = w.create("Manager")->add_component<CharacterManager>();
        cm->startGold = 50;
        cm->button = Template{button->ref()};
        cm->troops = {{Template{unit->ref()}, 50, "unit icon", {}}};
        cm->newUnitEffect = Template{effect->ref()};
        cm->bombExplosion = Template{boom->ref()};
        cm->cursorTexture = "arrow";
        cm->cursorTexture1 = "cross";
        cm->cursorHotSpot = {16, 16};
        cm->cursorHotSpot1 = {1, 1};
        cm->bombLoadingSpeed = 0.1f;
        cm->BombRange = 20;
        step();  // start-up
    }

    void step() { w.step(kFrame); }
    Input& input() { return w.service<Input>(); }
    void press(Vec2 p) {
        input().move_pointer(p);
        input().press(PointerButton::primary, p);
        step();
    }
    void release(Vec2 p) {
        input().release(PointerButton::primary, p);
        step();
    }
    // A unit of the player, its Character idle so that only the army command touches it.
    Character* unit(const std::string& tag, Vec3 at) {
        SceneObject* o = w.create(tag);
        o->set_tag(tag);
        o->set_position(at);
        auto* c = o->add_component<Character>();
        c->set_enabled(false);
        c->lives = 100;
        return c;
    }
    std::vector<SceneObject*> deployed() {
        return w.find("Characters")->children();
    }
    bool shown(const std::string& name) {
        for (SceneObject* o : w.objects())
            if (o->name() == name) return o->active_self();
        return false;
    }

    World w;
    CharacterManager* cm = nullptr;
    SceneObject* effect = nullptr;
    SceneObject* boom = nullptr;
};

TEST_F(Command, TheBoxSelectsUnitsInsideItWithTheLeftAndTopEdgesInAndTheRightAndBottomOut) {
    struct Case {
        const char* what;
        Vec2 screen;
        bool selected;
    };
    // A drag from (100, 100) to (300, 50): GUI box left 100, top 700, width 200, height 50.
    const Case cases[] = {
        {"inside", {200, 75}, true},       {"on the left edge", {100, 75}, true},
        {"on the top edge", {200, 100}, true}, {"on the right edge", {300, 75}, false},
        {"on the bottom edge", {200, 50}, false}, {"left of the box", {99, 75}, false},
    };
    std::vector<Character*> units;
    for (const auto& c : cases) {
        Vec3 at{c.screen.x / 400 - 1, c.screen.y / 400 - 1, 1};
        units.push_back(unit("Knight", at));
        Vec3 p = CameraView::main(w)->world_to_screen(at);
        ASSERT_EQ(Vec2(p.x, p.y), c.screen) << c.what << ": the projection is exact";
    }
    Character* earlier = unit("Knight", {0.9f, 0.9f, 1});  // far outside, selected before
    earlier->selected = true;

    cm->selectCharacters();
    press({100, 100});
    input().move_pointer({300, 50});
    step();
    const auto& boxes = w.service<Gui>().commands();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect, (Rect{100, 700, 200, 50}));
    for (size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i]->selected, cases[i].selected) << cases[i].what;
    EXPECT_TRUE(earlier->selected) << "the box only adds to the selection";

    // Leaving selection mode during the drag keeps the box until the button comes up.
    cm->selectCharacters();
    step();
    EXPECT_TRUE(cm->visible);
    EXPECT_TRUE(units[0]->selected) << "still inside the box drawn this frame";
    release({300, 50});
    EXPECT_FALSE(cm->visible);
    EXPECT_TRUE(w.service<Gui>().commands().empty());
}

// The army's units are, each frame, the shown objects of the "Knight" tag in creation order, as
// units come, are hidden and shown (two in one frame, so the count stays), change side and go.
TEST_F(Command, TheArmysUnitsAreTheShownKnightsOfEachFrame) {
    auto same = [&](const char* when) {
        EXPECT_EQ(cm->knights, w.find_all_with_tag("Knight")) << when;
    };
    step();
    same("at the start");
    std::vector<Character*> units;
    for (int i = 0; i < 4; ++i) units.push_back(unit("Knight", {0.1f * static_cast<float>(i), 0, 1}));
    step();
    same("four came");
    ASSERT_EQ(cm->knights.size(), 4u);
    units[1]->object().set_active(false);
    step();
    same("one hidden");
    units[1]->object().set_active(true);
    units[2]->object().set_active(false);
    step();
    same("one shown, another hidden");
    units[3]->object().set_tag("Enemy");
    step();
    same("one changed side");
    w.destroy(&units[0]->object());
    step();
    step();
    same("one gone");
    EXPECT_EQ(cm->knights.size(), 1u);
}

TEST_F(Command, TheBombKillsEnemiesWithinHalfItsRangeAndSparesTheRest) {
    RayHit hit;
    ASSERT_TRUE(raycast_from_screen(w, kCentre, hit));
    // An enemy at exactly 10 from the hit point, nudged so that the distance comes out 10.
    Vec3 at = hit.point + Vec3{10, 0, 0};
    while (distance(at, hit.point) > 10) at.x = std::nextafter(at.x, -1e9f);
    while (distance(at, hit.point) < 10) at.x = std::nextafter(at.x, 1e9f);
    ASSERT_EQ(distance(at, hit.point), 10.0f);
    Character* edge = unit("Enemy", at);
    Character* beyond = unit("Enemy", hit.point + Vec3{0, 0, -10.01f});
    Character* own = unit("Knight", hit.point + Vec3{1, 0, 0});

    cm->bombProgress = 1;
    cm->placeBomb();
    input().move_pointer(kCentre);
    step();
    SceneObject* range = w.find("Bomb range").get();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->position(), (Vec3{hit.point.x, 75, hit.point.z}));
    EXPECT_EQ(range->get_component<ConeLight>()->cone_angle, 20);
    // Over the interface the indicator stays where it was.
    input().move_pointer(kPanel);
    step();
    EXPECT_EQ(range->position(), (Vec3{hit.point.x, 75, hit.point.z}));

    press(kCentre);
    EXPECT_EQ(edge->lives, 0);
    EXPECT_EQ(beyond->lives, 100);
    EXPECT_EQ(own->lives, 100);
    EXPECT_FALSE(cm->isPlacingBomb);
    EXPECT_LT(cm->bombProgress, 0.1f);
    EXPECT_FALSE(shown("Bomb range"));
    ASSERT_TRUE(w.find("Boom"));
    EXPECT_EQ(w.find("Boom")->position(), hit.point);
}

TEST_F(Command, APressOnTheInterfaceCancelsAimingAndKeepsTheLoad) {
    cm->bombProgress = 1;
    cm->placeBomb();
    input().move_pointer(kCentre);
    step();
    ASSERT_TRUE(shown("Bomb range"));
    Character* enemy = unit("Enemy", {0, 0, 19});
    press(kPanel);
    EXPECT_FALSE(cm->isPlacingBomb);
    EXPECT_EQ(cm->bombProgress, 1);
    EXPECT_FALSE(shown("Bomb range"));
    EXPECT_EQ(enemy->lives, 100);
    EXPECT_FALSE(w.find("Boom"));
}

TEST_F(Command, TheBombLoadsInGameTimeAndItsButtonWaitsForAFullLoad) {
    auto* bomb = w.find("Bomb button")->get_component<UiButton>();
    auto* bar = w.find("Loading bar")->get_component<UiImage>();
    // 0.1 of a load a second: ready after 10 s of game time, plus at most one frame.
    for (int i = 1; i < 99; ++i) step();
    EXPECT_FALSE(bomb->clickable);
    EXPECT_EQ(bar->color, Color::red());
    EXPECT_NEAR(bar->fill_amount, 0.99f, 1e-4);
    w.set_time_scale(0);
    for (int i = 0; i < 50; ++i) step();
    EXPECT_NEAR(cm->bombProgress, 0.99f, 1e-4) << "no loading while paused";
    EXPECT_FALSE(bomb->clickable);
    w.set_time_scale(1);
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(cm->bombProgress, 1);
    EXPECT_TRUE(bomb->clickable);
    EXPECT_EQ(bar->color, (Color{0, 1, 1, 1}));
    EXPECT_EQ(bar->fill_amount, 1);
}

TEST_F(Command, DeployingPlacesTheUnitAndItsEffectAndShortGoldOnlyWarns) {
    press(kCentre);
    release(kCentre);
    ASSERT_EQ(deployed().size(), 1u);
    RayHit hit;
    ASSERT_TRUE(raycast_from_screen(w, kCentre, hit));
    SceneObject* u = deployed()[0];
    EXPECT_EQ(u->position(), hit.point);
    EXPECT_LT(angle_between(u->rotation(), Quat::euler(0, 90, 0)), 1e-3f) << "the template's own rotation";
    ASSERT_TRUE(w.find("Effect"));
    EXPECT_NEAR(dot(w.find("Effect")->forward(), hit.normal), 1, 1e-5) << "the effect faces along the normal";
    EXPECT_EQ(cm->gold, 0);
    EXPECT_FALSE(shown("gold warning"));

    // Now one short: the warning shows for 2 s, and a second press does not lengthen it.
    cm->gold = 49;
    press(kCentre);
    release(kCentre);
    EXPECT_TRUE(shown("gold warning"));
    for (int i = 0; i < 8; ++i) step();  // 1 s after the first press
    press(kCentre);
    EXPECT_EQ(deployed().size(), 1u);
    EXPECT_EQ(cm->gold, 49);
    for (int i = 0; i < 9; ++i) step();  // 1.9 s
    EXPECT_TRUE(shown("gold warning"));
    step();
    step();
    EXPECT_FALSE(shown("gold warning"));
    // A new warning after that one is not cut short by the routine of the ignored press.
    press(kCentre);
    EXPECT_TRUE(shown("gold warning"));
    for (int i = 0; i < 12; ++i) step();  // 3.3 s after the ignored press
    EXPECT_TRUE(shown("gold warning"));
}

TEST_F(Command, PressesDeployOnlyInDeployModeOfTheTouchControls) {
    cm->gold = 500;
    struct Case {
        const char* what;
        bool mobile, deploy_mode, selection_mode;
        bool deploys;
    };
    const Case cases[] = {
        {"no touch controls", false, false, false, true},
        {"touch controls, deploy mode off", true, false, false, false},
        {"touch controls, deploy mode on", true, true, false, true},
        {"selection mode", false, false, true, false},
    };
    SceneObject* mobile = w.create("Mobile");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mobile->set_active(c.mobile);
        Mobile::deployMode = c.deploy_mode;
        CharacterManager::selectionMode = c.selection_mode;
        size_t before = deployed().size();
        press(kCentre);
        release(kCentre);
        EXPECT_EQ(deployed().size() - before, c.deploys ? 1u : 0u);
        EXPECT_EQ(cm->isDown, false);
    }
}

TEST_F(Command, SpaceTogglesSelectionModeAndXClearsTheSelection) {
    Character* a = unit("Knight", {0, 0, 5});
    Character* b = unit("Knight", {1, 0, 5});
    auto tap_key = [&](const char* key) {
        input().key_down(key);
        step();
        input().key_up(key);
        step();
    };
    tap_key("space");
    EXPECT_TRUE(CharacterManager::selectionMode);
    EXPECT_EQ(input().cursor().image, "cross");
    EXPECT_EQ(input().cursor().hot_spot, (Vec2{1, 1})) << "each image with its own point";
    EXPECT_EQ(w.find("Character selection button")->get_component<UiImage>()->color, Color::red());

    a->selected = b->selected = true;
    input().key_down("x");
    step();
    EXPECT_FALSE(a->selected || b->selected) << "held x clears the selection";
    input().key_up("x");
    step();

    a->selected = true;
    CharacterManager::target->set_active(true);
    tap_key("space");
    EXPECT_FALSE(CharacterManager::selectionMode);
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(shown("target"));
    EXPECT_EQ(input().cursor().image, "arrow");
    EXPECT_EQ(input().cursor().hot_spot, (Vec2{16, 16}));
    EXPECT_EQ(w.find("Character selection button")->get_component<UiImage>()->color, Color::white());
}

TEST_F(Command, TheButtonsShowTheirPricesAndTheOutlineFollowsTheChoice) {
    // Rebuild with three unit types and the outline on.
    cm->highlightSelectedButton = true;
    cm->buttonHighlight = {1, 1, 0, 1};
    cm->troops = {cm->troops[0], cm->troops[0], cm->troops[0]};
    cm->troops[1].troopCosts = 75;
    cm->troops[2].troopCosts = 1000;
    for (SceneObject* old : w.find("Character buttons")->children()) old->set_name("old");
    cm->addCharacterButtons();
    for (int i = 0; i < 3; ++i) {
        SceneObject* b = w.find(std::to_string(i)).get();
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->parent()->name(), "Character buttons");
        EXPECT_EQ(test::must(test::must(b->child("Price")).get_component<UiLabel>()).text, std::to_string(cm->troops[i].troopCosts) + " $");
        EXPECT_EQ(b->get_component<UiOutline>()->color, (Color{1, 1, 0, 1}));
        EXPECT_EQ(b->get_component<UiOutline>()->enabled(), i == 0);
    }
    // A click on button 2 (through the event system) chooses unit 2 and moves the outline.
    SceneObject* two = w.find("2").get();
    auto* layout = two->add_component<UiLayout>();
    layout->anchor_low = layout->anchor_high = {1, 0};
    layout->pivot = {1, 0};
    ASSERT_TRUE(w.service<UiEvents>().click_object("2"));
    step();
    step();
    EXPECT_EQ(cm->selectedUnit, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.find(std::to_string(i))->get_component<UiOutline>()->enabled(), i == 2);
    // A bad index from a binding is refused with one line.
    cm->selectUnit(7);
    EXPECT_EQ(cm->selectedUnit, 2);
    EXPECT_EQ(Log::lines().back().level, LogLevel::error);
}

}  // namespace
}  // namespace cs
