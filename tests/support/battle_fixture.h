#pragma once
// A small battle built in code: units and castle pieces at exact places, no walkable ground (so
// agents hold still and distances stay exact), an army command with its gold label, and the
// class-level battle state reset.

#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/ui/widgets.h"
#include "game/battle/castle.h"
#include "game/battle/character.h"
#include "game/battle/character_manager.h"
#include "game/battle/enemy_spawner.h"
#include "game/battle/manager.h"
#include "game/controls/mobile.h"
#include "engine/scene/content_library.h"
#include "game/game_types.h"

namespace cs::test {

struct UnitSpec {
    std::string name;
    std::string tag = "Knight";
    Vec3 position;
    float lives = 100;
    float damage = 10;
    float reach = 10;     // minAttackDistance
    float stopping = 2;   // the agent's stopping distance
    float castle_stop = 1;
    bool animator = true;
};

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        register_game_types();
        reset_game_state();
        Log::clear();
    }
    void TearDown() override {
        w_.reset();
        reset_game_state();
    }
    World& world() { return *w_; }
    // A new, empty world and cleared battle state, for the next case of a table.
    void fresh() {
        w_.reset();
        reset_game_state();
        w_ = std::make_unique<World>();
    }

    // A unit with the children a unit needs; created inert, then woken like a spawned copy.
    Character* unit(const UnitSpec& s) {
        SceneObject* o = world().create_inert(s.name);
        o->set_tag(s.tag);
        o->set_position(s.position);
        auto* c = o->add_component<Character>();
        c->lives = s.lives;
        c->damage = s.damage;
        c->minAttackDistance = s.reach;
        c->castleStoppingDistance = s.castle_stop;
        c->attackTag = s.tag == "Knight" ? "Enemy" : "Knight";
        c->attackCastleTag = s.tag == "Knight" ? "Enemy Castle" : "Player Castle";
        o->add_component<NavAgent>()->stopping_distance = s.stopping;
        if (s.animator) {
            auto* a = o->add_component<Animator>();
            a->states = {{"walk", 1.0f, true}, {"attack", 1.0f, true}, {"summon", 1.0f, true}};
        }
        SceneObject* health = world().create_inert("Health", o);
        world().create_inert("Healthbar", health)->add_component<UiSlider>();
        world().create_inert("selected object", o);
        world().activate_new(*o);
        return c;
    }
    Castle* piece(const std::string& name, const std::string& tag, Vec3 at, float lives, float size = 0) {
        SceneObject* o = world().create(name);
        o->set_tag(tag);
        o->set_position(at);
        auto* c = o->add_component<Castle>();
        c->lives = lives;
        c->size = size;
        return c;
    }
    // The army command with its added-gold label.
    CharacterManager* command(int start_gold = 0) {
        SceneObject* label = world().create("added gold text");
        label->add_component<UiLabel>();
        SceneObject* m = world().create_inert("Manager");
        auto* cm = m->add_component<CharacterManager>();
        cm->startGold = start_gold;
        world().activate_new(*m);
        return cm;
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) world().step(dt);
    }
    // A template with a marker behaviour-less root, for effects, ruins and skeletons.
    Template marker_template(const std::string& name, const std::string& tag = "Untagged") {
        SceneObject* t = world().create_template(name);
        t->set_tag(tag);
        return Template{t->ref()};
    }
    size_t count_named(const std::string& name) {
        size_t n = 0;
        for (SceneObject* o : world().objects()) n += o->name() == name;
        return n;
    }

    std::unique_ptr<World> w_ = std::make_unique<World>();
};

}  // namespace cs::test
