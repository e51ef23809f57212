// The rules both army commands share, run against each battle's command on the same small scene:
// a camera at the origin looking along +z with a 90° view on an 800 x 800 screen, a wall of
// battle ground across the view, the interface parts the command finds, an idle unit template
// and an enemy of the command. The single-player command sits on "Manager"; the two-player side
// (Player 1) on a side object that carries the camera, so that it is the side in play.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/effects/particle_effect.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/picking/screen_ray.h"
#include "engine/view/camera.h"
#include "engine/view/lights.h"
#include "engine/view/mesh.h"
#include "engine/ui/widgets.h"
#include "game/battle/character.h"
#include "game/battle/character_manager.h"
#include "game/game_types.h"
#include "game/shared/battle_state.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/mobile_multiplayer.h"
#include "support/must.h"

namespace cs {
namespace {

const Vec2 kCentre{400, 400};  // over the ground wall

void reset_flags() {
    CharacterManager::selectionMode = false;
    ControlsFlags::deployMode = ControlsFlags::selectionModeMove = false;
    ControlsFlags::camEnabled = true;
    CharacterManager::Instance = {};
    CharacterManager::target.reset();
    CharacterManagerMultiplayer::selectionMode = false;
    CharacterManagerMultiplayer::target.reset();
    MobileMultiplayer::deployMode = MobileMultiplayer::selectionModeMove = false;
    MobileMultiplayer::camEnabled = true;
}

// One battle's command on the scene: what differs between the battles, nothing else.
struct Battle {
    virtual ~Battle() = default;
    virtual ArmyCommandCore& command() = 0;
    virtual const char* controls() const = 0;          // the on-screen controls' object
    virtual void set_deploy_mode(bool on) const = 0;   // their deploy mode
    virtual size_t units() const = 0;                  // the command's own units on the field
    // An enemy of the command, idle, with 100 lives; returns a reader of its lives.
    virtual float* enemy(Vec3 at) = 0;
    virtual Template unit_template(SceneObject& t) const = 0;

    // The scene both battles share; `camera_parent` takes the camera.
    void build(SceneObject* camera_parent) {
        w.set_screen_size({800, 800});
        SceneObject* cam = w.create("Main Camera", camera_parent);
        cam->add_component<CameraView>()->field_of_view = 90;
        SceneObject* ground = w.create("Ground");
        ground->set_tag("Battle ground");
        ground->set_position({0, 0, 20});
        ground->add_component<CollisionBox>()->size = {400, 400, 1};
        w.create("target");
        w.create("Kills list");
        w.create("Character selection button")->add_component<UiImage>();
        w.create("Character buttons");
        w.create("gold text")->add_component<UiLabel>();
        w.create("Gold text")->add_component<UiLabel>();
        w.create("Gold bar")->add_component<UiImage>();
        w.create("added gold text")->add_component<UiLabel>();
        w.create("gold warning");
        w.create("deploy hint");
        w.create("Unit deploy warning 1");
        w.create("Unit deploy warning 2");
        w.create("Loading bar")->add_component<UiImage>();
        w.create("Bomb button")->add_component<UiButton>();
        SceneObject* range = w.create("Bomb range");
        range->add_component<ConeLight>();
        w.create("Bomb ring", range)->add_component<MeshShape>()->size = {1, 0.02f, 1};

        SceneObject* b = w.create_template("Button");
        b->add_component<UiButton>();
        b->add_component<UiImage>();
        b->add_component<UiOutline>();
        w.create("Price", b)->add_component<UiLabel>();
        boom = w.create_template("Boom");
        boom->add_component<ParticleEffect>()->lifetime = 2;
        button = Template{b->ref()};
        unit = unit_template(*w.create_template("Unit"));
    }
    // The settings both commands take alike.
    void configure(ArmyCommandCore& c) const {
        c.button = button;
        c.troops = {{unit, 50, "unit icon", {}}};
        c.bombExplosion = Template{boom->ref()};
        c.bombLoadingSpeed = 0.1f;
        c.BombRange = 20;
    }

    void step(float dt = 0.1f) { w.step(dt); }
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
    bool shown(const std::string& name) {
        for (SceneObject* o : w.objects())
            if (o->name() == name) return o->active_self();
        return false;
    }
    Vec3 ground_point(Vec2 screen) {
        RayHit hit;
        EXPECT_TRUE(raycast_from_screen(w, screen, hit));
        return hit.point;
    }

    World w;
    SceneObject* boom = nullptr;
    Template button, unit;
};

struct SinglePlayer : Battle {
    SinglePlayer() {
        build(nullptr);
        cm = w.create("Manager")->add_component<CharacterManager>();
        configure(*cm);
        cm->startGold = 50;
        step();  // start-up
    }
    ArmyCommandCore& command() override { return *cm; }
    const char* controls() const override { return "Mobile"; }
    void set_deploy_mode(bool on) const override { ControlsFlags::deployMode = on; }
    size_t units() const override { return w.find_all_with_tag("Knight").size(); }
    float* enemy(Vec3 at) override {
        SceneObject* o = w.create("Enemy");
        o->set_tag("Enemy");
        o->set_position(at);
        auto* c = o->add_component<Character>();
        c->set_enabled(false);
        c->lives = 100;
        return &c->lives;
    }
    Template unit_template(SceneObject& t) const override {
        t.set_tag("Knight");
        t.add_component<Character>()->set_enabled(false);
        return Template{t.ref()};
    }
    CharacterManager* cm = nullptr;
};

struct TwoPlayer : Battle {
    TwoPlayer() {
        SceneObject* side = w.create("GameManagerMultiplayer");
        build(side);
        cm = side->add_component<CharacterManagerMultiplayer>();
        configure(*cm);
        cm->host = true;
        cm->gold = 50;
        cm->maxGold = 1000;
        cm->addGoldTime = 1000;
        step();  // start-up
    }
    ArmyCommandCore& command() override { return *cm; }
    const char* controls() const override { return "Mobile multiplayer"; }
    void set_deploy_mode(bool on) const override { MobileMultiplayer::deployMode = on; }
    size_t units() const override { return w.find_all_with_tag("Player 1 unit").size(); }
    float* enemy(Vec3 at) override {
        SceneObject* o = w.create("Enemy");
        o->set_tag("Player 2 unit");
        o->set_position(at);
        auto* c = o->add_component<CharacterMultiplayer>();
        c->set_enabled(false);
        c->lives = 100;
        return &c->lives;
    }
    Template unit_template(SceneObject& t) const override {
        t.add_component<CharacterMultiplayer>()->set_enabled(false);
        return Template{t.ref()};
    }
    CharacterManagerMultiplayer* cm = nullptr;
};

class BothBattles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        register_game_types();
        reset_flags();
        Log::clear();
        if (GetParam()) b = std::make_unique<TwoPlayer>();
        else b = std::make_unique<SinglePlayer>();
    }
    void TearDown() override {
        b.reset();
        reset_flags();
    }
    std::unique_ptr<Battle> b;
};

// At 60 and 50 frames a second a load of 0.1 a second is full after exactly 10 s of frames (the
// load adds up in double; float steps end just short of 1), and the button is ready a frame on.
TEST_P(BothBattles, TheBombIsReadyOneFrameAfterTenSecondsAtCommonFrameRates) {
    ArmyCommandCore& c = b->command();
    auto* bomb = b->w.find("Bomb button")->get_component<UiButton>();
    for (int rate : {60, 50}) {
        SCOPED_TRACE(rate);
        c.bombProgress = 0;  // a fresh load, as after a detonation
        const float dt = 1.0f / static_cast<float>(rate);
        for (int i = 0; i < 10 * rate; ++i) b->step(dt);
        EXPECT_FALSE(bomb->clickable);
        EXPECT_GE(c.bombProgress, 1.0f);
        b->step(dt);
        EXPECT_TRUE(bomb->clickable);
    }
}

// The aim hangs the light 75 over the aimed point with the bomb's cone, and the ring on the
// ground is as wide as the blast.
TEST_P(BothBattles, TheAimShowsARingAsWideAsTheBlast) {
    ArmyCommandCore& c = b->command();
    c.bombProgress = 1;
    c.placeBomb();
    b->input().move_pointer(kCentre);
    b->step();
    const Vec3 p = b->ground_point(kCentre);
    SceneObject& range = test::must(b->w.find("Bomb range").get());
    EXPECT_EQ(range.position(), (Vec3{p.x, 75, p.z}));
    EXPECT_EQ(range.get_component<ConeLight>()->cone_angle, 20);
    const Vec3 ring = test::must(range.child("Bomb ring")).get_component<MeshShape>()->size;
    EXPECT_EQ(ring, (Vec3{20, 0.02f, 20}));
}

// A finger aims the bomb while it is down; the bomb drops where it lifts, with a blast that
// reaches as far as the bomb kills.
TEST_P(BothBattles, AFingerAimsTheBombAndDropsItWhereItLifts) {
    ArmyCommandCore& c = b->command();
    const Vec3 p = b->ground_point(kCentre);
    float* lives = b->enemy(p);
    c.bombProgress = 1;
    c.placeBomb();
    const Vec2 first{kCentre.x - 60, kCentre.y};
    b->input().set_touches({{0, first, {}, TouchPhase::began}});
    b->press(first);
    EXPECT_TRUE(c.isPlacingBomb) << "not dropped on the touch";
    EXPECT_TRUE(b->shown("Bomb range"));
    EXPECT_EQ(*lives, 100);
    b->input().set_touches({{0, kCentre, {60, 0}, TouchPhase::moved}});
    b->input().move_pointer(kCentre);
    b->step();
    EXPECT_EQ(b->w.find("Bomb range")->position(), (Vec3{p.x, 75, p.z})) << "the aim follows the finger";
    b->input().set_touches({{0, kCentre, {}, TouchPhase::ended}});
    b->release(kCentre);
    EXPECT_EQ(*lives, 0);
    EXPECT_FALSE(c.isPlacingBomb);
    EXPECT_FALSE(b->shown("Bomb range"));
    EXPECT_EQ(c.bombProgress, 0);
    SceneObject& fx = test::must(b->w.find("Boom").get());
    EXPECT_EQ(fx.position(), p);
    EXPECT_FLOAT_EQ(fx.get_component<ParticleEffect>()->speed, 10.0f / 2.0f) << "reach 10 in a 2 s lifetime";
}

// With the on-screen controls present and their deploy mode off, a tap on the ground deploys
// nothing and shows the deploy hint for 2 s (not restarted by further taps); in deploy mode it
// deploys and shows no hint.
TEST_P(BothBattles, ATapThatDeploysNothingForDeployModeShowsTheDeployHint) {
    b->w.create(b->controls());
    b->set_deploy_mode(false);
    b->press(kCentre);
    b->release(kCentre);
    EXPECT_EQ(b->units(), 0u);
    EXPECT_TRUE(b->shown("deploy hint"));
    EXPECT_FALSE(b->shown("gold warning")) << "the gold suffices";
    for (int i = 0; i < 8; ++i) b->step();  // 1 s after the tap
    b->press(kCentre);
    b->release(kCentre);
    for (int i = 0; i < 8; ++i) b->step();  // 1.9 s after the first tap
    EXPECT_TRUE(b->shown("deploy hint"));
    b->step();
    b->step();
    EXPECT_FALSE(b->shown("deploy hint"));

    b->set_deploy_mode(true);
    b->press(kCentre);
    b->release(kCentre);
    EXPECT_EQ(b->units(), 1u);
    EXPECT_FALSE(b->shown("deploy hint"));
}

INSTANTIATE_TEST_SUITE_P(ArmyCommandCore, BothBattles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "TwoPlayer" : "SinglePlayer"; });

}  // namespace
}  // namespace cs
