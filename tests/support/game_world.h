#pragma once
// A world on the game's own content, as a run makes it: headless services, saved data in a
// fresh folder, the game's class-level state reset. Scenes are loaded and frames stepped by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/application.h"
#include "engine/platform/key_value_store.h"
#include "engine/render/renderer.h"
#include "engine/scene/content_library.h"
#include "engine/sdk/local_ad_network.h"
#include "engine/sdk/local_analytics.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/levels/preferences.h"
#include "support/temp_dir.h"

namespace cs::test {

class GameWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_game_types();
        reset_game_state();
        Log::clear();
        ASSERT_TRUE(content_.open());
        make_world();
    }
    void TearDown() override {
        w_.reset();
        reset_game_state();
        KeyValueStore::set_device_directory({});
    }
    // A new world (a restart of the game) on the same saved data.
    void make_world() {
        w_.reset();
        reset_game_state();
        w_ = std::make_unique<World>(1);
        w_->set_scene_source(&content_);
        w_->set_screen_size({1280, 720});
        w_->service<Input>();
        w_->service<UiEvents>();
        w_->service<Gui>();
        install_renderer(*w_, std::make_unique<NullRenderer>(*w_));
        w_->service<Application>().configure({dir_.path(), true, {}});
        analytics(*w_).set_collection_enabled(true);
    }
    World& world() { return *w_; }
    LocalAdNetwork& ads() { return static_cast<LocalAdNetwork&>(ad_mediation(*w_)); }
    const std::vector<LocalAnalytics::Event>& events() {
        return static_cast<LocalAnalytics&>(analytics(*w_)).events();
    }

    // The battle scene set up for a level, with the tutorial flag as given, after its first frame.
    void battle(int level, int tutorial = 1, float dt = 0.05f) {
        Preferences::Instance().Level(level);
        Preferences::Instance().Tutorial(tutorial);
        ASSERT_TRUE(world().load_scene_now("GamePlay"));
        world().step(dt);
    }
    void frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) world().step(dt);
    }
    // Steps until the test holds or `seconds` of real time have passed; false when it never held.
    template <class F>
    bool run_until(F&& done, double seconds, float dt = 0.05f) {
        double until = world().time().real + seconds;
        while (world().time().real < until) {
            if (done()) return true;
            world().step(dt);
        }
        return done();
    }
    SceneObject* named(const std::string& name) {
        for (SceneObject* o : world().objects())
            if (o->name() == name) return o;
        ADD_FAILURE() << "no object " << name;
        return nullptr;
    }
    template <class T>
    T* on(const std::string& name) {
        SceneObject* o = named(name);
        return o ? o->get_component<T>() : nullptr;
    }
    std::string text_of(const std::string& name) {
        auto* l = on<UiLabel>(name);
        return l ? l->text : std::string("<no label>");
    }
    bool shown(const std::string& name) {
        SceneObject* o = named(name);
        return o && o->shown();
    }

    cs::testing::TempDir dir_;
    ContentLibrary content_{CS_CONTENT_DIR};
    std::unique_ptr<World> w_;
};

}  // namespace cs::test
