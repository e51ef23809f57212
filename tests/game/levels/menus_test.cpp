// The screens around the battle on the content's scenes: the level selection's locks and
// descriptions, the fades and the scene changes, the loading screen's time, the fader's flags.

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "game/battle/manager.h"
#include "game/levels/fader.h"
#include "game/levels/level_selection.h"
#include "game/levels/main_menu.h"
#include "game/services/max_mediation.h"
#include "engine/ui/layout.h"
#include "support/game_world.h"

namespace cs::test {
namespace {

class Menus : public GameWorldTest {
protected:
    void open(const std::string& scene) {
        ASSERT_TRUE(world().load_scene_now(scene));
        world().step(0.05f);
    }
    LevelSelection& selection() { return *world().find_first<LevelSelection>(); }
    // Steps until the scene changes; the game time it took, or -1 after `limit` seconds.
    double until_scene_change(double limit) {
        const std::string from = world().scene_name();
        const double start = world().time().time;
        while (world().time().time - start < limit) {
            world().step(0.05f);
            if (world().scene_name() != from) return world().time().time - start;
        }
        return -1;
    }
};

TEST_F(Menus, LockedLevelsTakeNoClicksAndShowTheirLock) {
    struct Case {
        int unlocked;
        int enabled;  // buttons enabled, from the first
    };
    // A damaged save that unlocks nothing still leaves the first level open.
    for (Case c : {Case{1, 1}, Case{5, 5}, Case{25, 20}, Case{0, 1}, Case{-4, 1}}) {
        SCOPED_TRACE(c.unlocked);
        make_world();
        Preferences::Instance().LevelUnlock(c.unlocked);
        Log::clear();
        open("LevelSelection");
        EXPECT_EQ(Log::count("Unlock= " + std::to_string(c.unlocked)), 1);
        const auto& levels = selection().levels;
        ASSERT_EQ(levels.size(), 20u);
        for (size_t i = 0; i < levels.size(); ++i) {
            const bool open_level = static_cast<int>(i) < c.enabled;
            EXPECT_EQ(levels[i]->clickable, open_level) << i;
            EXPECT_EQ(levels[i]->object().child("lock")->active_self(), !open_level) << i;
        }
        // A click on the first locked level changes nothing.
        if (c.enabled < 20) {
            world().service<UiEvents>().click_object("Level " + std::to_string(c.enabled + 1));
            world().step(0.05f);
            world().step(0.05f);
            EXPECT_EQ(Preferences::Instance().Level(), 0);
        }
    }
}

TEST_F(Menus, ChoosingALevelSavesItAndShowsItsDescription) {
    Preferences::Instance().LevelUnlock(5);
    Preferences::Instance().Level(4);
    open("LevelSelection");
    // Every visit starts on the first level.
    EXPECT_EQ(Preferences::Instance().Level(), 0);
    EXPECT_EQ(selection().DescriptionText->text, selection().details[0].Description);
    world().service<UiEvents>().click_object("Level 3");
    world().step(0.05f);
    world().step(0.05f);
    EXPECT_EQ(Preferences::Instance().Level(), 2);
    EXPECT_EQ(selection().DescriptionText->text, selection().details[2].Description);
    EXPECT_FALSE(selection().details[2].Description.empty());
    // A level without a description shows none.
    selection().SelectLevel(30);
    EXPECT_EQ(Preferences::Instance().Level(), 29);
    EXPECT_EQ(selection().DescriptionText->text, "");
}

TEST_F(Menus, TheScreensLeadOnWithTheirFadesAndWaits) {
    open("Splash");
    // Splash: 8 s, the app-open ad asked for, 0.5 s; it runs at launch, at whatever scale.
    EXPECT_NEAR(until_scene_change(20), 8.5, 0.06);
    EXPECT_EQ(world().scene_name(), "MainMenu");
    EXPECT_TRUE(ads().view_shown(AdFormat::banner, "banner-main")) << "the main menu shows the banner";

    world().set_time_scale(0);
    world().step(0.05f);
    EXPECT_EQ(world().time_scale(), 1) << "the main menu restores the time scale";
    world().find_first<MainMenu>()->Play();
    EXPECT_NEAR(until_scene_change(5), 2.0, 0.06);
    EXPECT_EQ(world().scene_name(), "LevelSelection");

    world().find_first<LevelSelection>()->Back();
    world().step(0.05f);
    EXPECT_EQ(world().scene_name(), "MainMenu") << "back leads to the main menu at once";
    open("LevelSelection");
    world().find_first<LevelSelection>()->Play();
    EXPECT_NEAR(until_scene_change(5), 2.0, 0.06);
    EXPECT_EQ(world().scene_name(), "LoadingScene");
    world().step(0.05f);
    EXPECT_TRUE(ads().view_shown(AdFormat::rectangle, "rectangle-main"));
    EXPECT_NEAR(until_scene_change(20), 9.5 - 0.05, 0.06);
    EXPECT_EQ(world().scene_name(), "GamePlay");
    EXPECT_FALSE(ads().view_shown(AdFormat::rectangle, "rectangle-main"));
    // One ad service all along: each scene's own copy leaves at the end of its first frame.
    world().step(0.05f);
    int services = 0;
    for (SceneObject* o : world().objects()) services += o->get_component<MaxMediation>() != nullptr;
    EXPECT_EQ(services, 1);
}

TEST_F(Menus, TheFaderComesInAndGoesAwayByItsFlags) {
    open("MainMenu");
    Fader* fader = world().find_first<Fader>();
    ASSERT_NE(fader, nullptr);
    auto* animator = fader->object().get_component<Animator>();
    fader->FadeIn();
    EXPECT_TRUE(animator->get_flag("FadeIN"));
    EXPECT_FALSE(animator->get_flag("FadeOut"));
    // The fade plays on real time: also at a time scale of 0.
    world().set_time_scale(0);
    for (int i = 0; i < 20; ++i) world().step(0.05f);
    EXPECT_FLOAT_EQ(fader->alpha, 1);
    EXPECT_FLOAT_EQ(fader->object().get_component<UiImage>()->color.a, 1);
    fader->FadeOut();
    EXPECT_FALSE(animator->get_flag("FadeIN"));
    EXPECT_TRUE(animator->get_flag("FadeOut"));
    for (int i = 0; i < 20; ++i) world().step(0.05f);
    EXPECT_FLOAT_EQ(fader->alpha, 0);
}

// "Quit game" in the battle ends the run; where the program cannot end itself (a page in a
// browser: a home scene is set) it leads back to the main menu instead and the run goes on.
TEST_F(Menus, QuitEndsTheRunOrLeadsToTheHomeSceneWhereOneIsSet) {
    struct Case {
        const char* home;
        bool ends;
        const char* scene_after;
    };
    for (const Case& c : {Case{"", true, "GamePlay"}, Case{"MainMenu", false, "MainMenu"}}) {
        make_world();
        world().service<Application>().configure({dir_.path(), true, {}, {}, c.home});
        battle(0);
        ASSERT_NE(world().find_first<Manager>(), nullptr);
        world().find_first<Manager>()->endGame();
        frames(2);
        EXPECT_EQ(world().service<Application>().quit_requested(), c.ends) << c.home;
        EXPECT_EQ(world().scene_name(), c.scene_after) << c.home;
    }
}

// The main menu's column of buttons stands in the middle of the screen at every shape.
TEST_F(Menus, TheMainMenuIsCentred) {
    for (Vec2 shape : {Vec2{1280, 720}, Vec2{1024, 768}, Vec2{2560, 1080}, Vec2{720, 1280}}) {
        world().set_screen_size(shape);
        open("MainMenu");
        for (const char* name : {"Title", "Play button", "Versus button", "Rate button", "More games button"}) {
            SceneObject* o = named(name);
            ASSERT_TRUE(o) << name;
            EXPECT_NEAR(o->get_component<UiLayout>()->center().x, shape.x / 2, 1) << name << " at " << shape.x;
        }
    }
}

}  // namespace
}  // namespace cs::test
