/*
 * Builds a two-player battle in code, so tests can work on units, castles and managers without
 * loading a scene. SetUp clears the static state and makes the ground, the shared panels and the
 * templates; side then adds one player's HUD and manager object, handing those templates to the
 * manager. spawn_unit puts a tagged unit on the field, and frames moves the world on in equal
 * steps. Everything lives in the one World `w`, and the raw pointers handed out lead into it.
 */
#pragma once
// A small two-player battle built in code: side objects at exact places with their castle pieces,
// each with its own interface parts below a HUD object, the shared panels, a flat battle ground
// (no walkable mesh, so agents hold still and distances stay exact), a unit template, and the
// game's class-level state reset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/view/camera.h"
#include "engine/view/lights.h"
#include "engine/view/mesh.h"
#include "engine/ui/widgets.h"
#include "game/battle/castle.h"
#include "game/versus/archer_multiplayer.h"
#include "game/game_types.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/game_manager_multiplayer.h"
#include "game/versus/mobile_multiplayer.h"
#include "game/versus/versus_match.h"
#include "game/versus/versus_session.h"

namespace cs::test {

// The defaults describe the host at x = -30. The opposing side sets at least the first three
// fields, for example {30, false, "Right HUD"}.
struct SideSetup {
    float x = -30;
    bool host = true;
    std::string hud = "Left HUD";
    float gold = 100;
    float maxGold = 1000;
    int addGold = 0;
    float addGoldTime = 100;
    bool ownHalfOnly = true;
    std::vector<float> pieces = {100};  // lives of the castle pieces "1", "2", ...
    bool camera = false;                // a camera rig with a top-down "Main Camera"
};

// Plain pointers to what side() built. They own nothing and are good only while the fixture's
// world and those objects exist.
struct Side {
    SceneObject* object = nullptr;
    GameManagerMultiplayer* gm = nullptr;
    CharacterManagerMultiplayer* cm = nullptr;
    SceneObject* hud = nullptr;
    SceneObject* part(const std::string& name) const { return find_below(hud, name); }
    // Searches depth first, `o` itself included, and returns the first exact match in child order,
    // or null when there is none. `o` must not be null, so part() needs a Side filled in by
    // side().
    static SceneObject* find_below(SceneObject* o, const std::string& name) {
        if (o->name() == name) return o;
        for (SceneObject* c : o->children())
            if (SceneObject* f = find_below(c, name)) return f;
        return nullptr;
    }
};

class VersusTest : public ::testing::Test {
protected:
    // Game seconds per step: frames(20) plays one second.
    static constexpr float kFrame = 0.05f;

    void SetUp() override {
        register_game_types();
        // Class-level state outlives a World, so it is reset here as well as in TearDown, in case
        // a test outside this fixture left some behind.
        reset_game_state();
        // Makes error_lines count this test's errors alone.
        Log::clear();
        // aim_camera's mapping from screen to ground relies on this square size.
        w.set_screen_size({800, 800});
        ground = w.create("Ground");
        ground->set_tag("Battle ground");
        ground->add_component<CollisionBox>()->size = {400, 1, 400};
        // A box 1 high centred at -0.5 has its top face at y = 0, the height at which side()
        // places its objects. It reaches 200 units from the centre along x and z.
        ground->get_component<CollisionBox>()->center = {0, -0.5f, 0};
        w.create("target");

        connection = w.create("Connection");
        connection->add_component<UiPanel>()->alpha = 1;
        result = w.create("Battle result");
        result->add_component<UiImage>();
        result->add_component<UiPanel>()->alpha = 0;
        for (const char* n : {"result title", "duration", "killed enemies", "killed allies"})
            w.create(n, result)->add_component<UiLabel>();

        SceneObject* b = w.create_template("Button");
        b->add_component<UiImage>();
        b->add_component<UiOutline>();
        b->add_component<UiButton>();
        w.create_inert("Label", b)->add_component<UiLabel>();
        button = Template{b->ref()};
        SceneObject* k = w.create_template("Kill");
        k->add_component<UiLabel>();
        kill = Template{k->ref()};
        // side() refers to this template in the troops of the sides it builds, so a change to it
        // concerns both players.
        unit = unit_template("Unit", 100, 10, "archer");
    }
    // The fixture's members are destroyed after TearDown, so `w` and its objects still exist
    // during this reset.
    void TearDown() override { reset_game_state(); }

    // A unit template: lives, damage, engagement radius 10, stopping distance 2.
    Template unit_template(const std::string& name, float lives, float damage, const std::string& kind) {
        SceneObject* t = w.create_template(name);
        auto* c = t->add_component<CharacterMultiplayer>();
        c->lives = lives;
        c->damage = damage;
        c->minAttackDistance = 10;
        c->castleStoppingDistance = 1;
        c->unitType = kind;
        t->add_component<NavAgent>()->stopping_distance = 2;
        t->add_component<Animator>()->states = {{"walk", 1.0f, true}, {"attack", 1.0f, true}};
        SceneObject* health = w.create_inert("Health", t);
        SceneObject* bar = w.create_inert("Healthbar", health);
        bar->add_component<UiSlider>();
        bar->add_component<UiImage>();
        // The same object carries the slider and the image, so the fill reference leads to the bar
        // itself.
        c->healthBarFill = bar->ref();
        w.create_inert("selected object", t);
        return Template{t->ref()};
    }

    // An archer template shooting `arrow` from a bow one unit up: 50 lives, stopping distance 20,
    // walk and attack clips. Returns its unit for the test to tune before spawning.
    CharacterMultiplayer* archer_template(SceneObject* arrow) {
        // The pointer returned at the end is the template's own component, not that of a unit on
        // the field, so tune it before spawning from it. `arrow` must not be null. Unlike
        // unit_template, this sets neither damage nor healthBarFill.
        SceneObject* t = w.create_template("Bowman");
        auto* c = t->add_component<CharacterMultiplayer>();
        c->lives = 50;
        t->add_component<NavAgent>()->stopping_distance = 20;
        t->add_component<Animator>()->states = {{"walk", 1.0f, true}, {"attack", 1.0f, true}};
        SceneObject* bow = w.create_inert("Bow", t);
        bow->set_local_position({0, 1, 0});
        auto* a = t->add_component<ArcherMultiplayer>();
        a->arrow = Template{arrow->ref()};
        a->arrowSpawner = bow->ref();
        w.create_inert("Health", t);
        // Looks up the "Health" child made on the line before, so the two lines must keep their
        // order.
        w.create_inert("Healthbar", t->child("Health"))->add_component<UiSlider>();
        w.create_inert("selected object", t);
        return c;
    }

    // Builds the HUD first, because the manager needs its reference, then the manager object with
    // its castle pieces and optional camera, and activates that object last. Call it after SetUp
    // has made the templates, and once per player.
    Side side(const SideSetup& s) {
        Side out;
        out.hud = w.create(s.hud);
        // part() finds these by exact name, so a renamed part comes back as null.
        for (const char* n : {"Kills list", "Character buttons", "gold warning", "Unit deploy warning 1",
                              "Unit deploy warning 2"})
            w.create(n, out.hud);
        for (const char* n : {"Loading bar", "Gold bar", "Left castle strength bar",
                              "Right castle strength bar"})
            w.create(n, out.hud)->add_component<UiImage>();
        for (const char* n : {"Gold text", "Left castle strength text", "Right castle strength text"})
            w.create(n, out.hud)->add_component<UiLabel>();
        SceneObject* select = w.create("Character selection button", out.hud);
        select->add_component<UiImage>();
        select->add_component<UiButton>();
        w.create("Bomb button", out.hud)->add_component<UiButton>();
        w.create("Bomb range", out.hud)->add_component<ConeLight>();

        // Created inert and activated by the last step, so the managers come up with their
        // settings, castle pieces and camera already in place.
        out.object = w.create_inert("GameManagerMultiplayer");
        out.object->set_position({s.x, 0, 0});
        out.gm = out.object->add_component<GameManagerMultiplayer>();
        out.gm->fadespeed = 2;
        out.cm = out.object->add_component<CharacterManagerMultiplayer>();
        CharacterManagerMultiplayer& cm = *out.cm;
        cm.button = button;
        cm.killLabel = kill;
        // The single troop has index 0. A test that needs more adds them to `cm->troops` on the
        // returned Side.
        cm.troops = {{unit, 50, "icon", {}}};
        cm.bombLoadingSpeed = 1;
        cm.BombRange = 10;
        cm.ownHalfOnly = s.ownHalfOnly;
        cm.maxGold = s.maxGold;
        cm.addGold = s.addGold;
        cm.addGoldTime = s.addGoldTime;
        cm.gold = s.gold;
        cm.host = s.host;
        cm.hud = out.hud->ref();
        for (size_t i = 0; i < s.pieces.size(); ++i) {
            SceneObject* p = w.create_inert(std::to_string(i + 1), out.object);
            // Pieces stand 3 apart along the side's own x axis. With x = -30 and pieces {100, 50},
            // "1" starts at -30 with 100 lives and "2" at -27 with 50. An empty list gives a side
            // without castle pieces.
            p->set_local_position({static_cast<float>(i) * 3, 0, 0});
            auto* c = p->add_component<Castle>();
            c->lives = s.pieces[i];
            c->size = 1;
        }
        if (s.camera) {
            SceneObject* rig = w.create_inert("Camera rig", out.object);
            SceneObject* cam = w.create_inert("Main Camera", rig);
            cam->add_component<CameraView>()->field_of_view = 90;
            // The manager gets the rig, not the camera below it.
            out.gm->cam = rig->ref();
        }
        w.activate_new(*out.object);
        return out;
    }
    // After start-up (which turns a side at negative x): the camera looks straight down from 100
    // over the centre, so screen (x, y) shows ground ((x - 400) / 4, (y - 400) / 4).
    void aim_camera(const Side& s) {
        // Needs a side built with camera = true. At 90 degrees from a height of 100 the view
        // reaches 100 units each way, so 800 pixels cover 200 units, or 4 pixels a unit: screen
        // (480, 400) shows ground (20, 0).
        SceneObject* cam = s.object->child("Camera rig/Main Camera");
        cam->set_position({0, 100, 0});
        cam->set_rotation(Quat::euler(90, 0, 0));
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(kFrame);
    }
    Input& input() { return w.service<Input>(); }
    std::vector<CharacterMultiplayer*> units_tagged(const std::string& tag) {
        std::vector<CharacterMultiplayer*> out;
        for (const ObjectRef& o : w.find_all_with_tag(tag)) out.push_back(o->get_component<CharacterMultiplayer>());
        return out;
    }
    // A unit spawned as the army command would, for the side of `cm`.
    CharacterMultiplayer* spawn_unit(CharacterManagerMultiplayer& cm, Vec3 at, const Template& t) {
        SceneObject* o = w.spawn(t.object, at, Quat::identity());
        // The tags are the unit's own, then the enemy's unit and castle tags. The host's units are
        // thus found with units_tagged("Player 1 unit"), and the other side mirrors this.
        if (cm.host) cm.RpcAddTags(*o, "Player 1 unit", "Player 2 unit", "Player 2 castle", {1, 0, 0, 1});
        else cm.RpcAddTags(*o, "Player 2 unit", "Player 1 unit", "Player 1 castle", {0, 0, 1, 1});
        return o->get_component<CharacterMultiplayer>();
    }
    // Counts from the clearing in SetUp on, so errors logged while the fixture was being built are
    // included.
    int error_lines() {
        int n = 0;
        for (const auto& l : Log::lines()) n += l.level == LogLevel::error;
        return n;
    }

    // Declared first and so destroyed last, after the templates below that refer to its objects.
    World w;
    SceneObject* ground = nullptr;
    SceneObject* connection = nullptr;
    SceneObject* result = nullptr;
    Template button, kill, unit;
};

}  // namespace cs::test
