// One battle frame of the content battle with 100, 300, 1,000 and 10,000 units on the field,
// beside the linear floor (one pass over the same units) and the cost of the target search done
// naively: every unit scanning every opposing unit's distance. The target search alone (every unit searching afresh, the tag grids
// rebuilt each time) runs beside the same floor.

#include <benchmark/benchmark.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "game/battle/character.h"
#include "game/battle/enemy_spawner.h"
#include "game/game_types.h"
#include "game/versus/character_multiplayer.h"

namespace {

// The content battle with `count` units of both sides spread over the field; they fight but deal
// no damage, so the count holds. The same seed gives the same deployment for every run.
struct Battle {
    cs::World world{5};
    cs::ContentLibrary content{CS_CONTENT_DIR};
    std::vector<cs::ObjectRef> units;

    bool deploy(int count) {
        cs::register_game_types();
        if (!content.open() || !(world.set_scene_source(&content), world.load_scene_now("GamePlay"))) return false;
        if (auto* s = cs::EnemySpawner::Instance.get()) s->set_enabled(false);
        cs::ObjectRef knight = world.find_template("Knight"), orc = world.find_template("Orc");
        cs::Random& r = world.random();
        for (int i = 0; i < count; ++i) {
            bool enemy = i % 2;
            cs::Vec3 at{r.range(-28.0f, 28.0f), 0, enemy ? r.range(0.0f, 30.0f) : r.range(-30.0f, 0.0f)};
            cs::SceneObject* u = world.spawn(enemy ? orc : knight, at, cs::Quat::identity());
            if (!u) continue;
            if (auto* c = u->get_component<cs::Character>()) c->damage = 0;
            units.push_back(u->ref());
        }
        return true;
    }
    // Plays the frames before the timed stretch: the sides have met and fight by then.
    void play(int frames) {
        for (int i = 0; i < frames; ++i) world.step(1.0f / 60);
    }
};

// Every size is timed over the same stretch of play, frames 300 to 600 after the deployment, so
// that the sizes compare (each repetition deploys and plays anew).
constexpr int kLeadFrames = 300;
constexpr int kTimedFrames = 300;

// The battle with `count` units deployed and played to the start of the timed stretch; false (the
// benchmark skipped) when the scene does not load.
bool ready_battle(benchmark::State& state, Battle& b, int count) {
    if (!b.deploy(count)) {
        state.SkipWithError("the battle scene did not load");
        return false;
    }
    b.play(kLeadFrames);
    return true;
}

void battle_frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Battle b;
    if (!ready_battle(state, b, count)) return;
    for (auto _ : state) b.world.step(1.0f / 60);
    state.SetLabel(std::to_string(count) + " units, one whole frame");
    cs::Log::clear();
}

// The linear floor: one pass over the same units at the same point of the battle, reading each
// one's position and writing one value. A frame's cost against this is its cost per unit.
void linear_floor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Battle b;
    if (!ready_battle(state, b, count)) return;
    std::vector<cs::SceneObject*> objects;
    for (const cs::ObjectRef& u : b.units)
        if (cs::SceneObject* o = u.get()) objects.push_back(o);
    std::vector<float> out(objects.size());
    for (auto _ : state) {
        for (size_t i = 0; i < objects.size(); ++i) {
            cs::Vec3 p = objects[i]->position();
            out[i] = p.x + p.z;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(objects.size()) + " units, one pass over their positions");
    cs::Log::clear();
}

// The two-player battle with the same number of units, both sides' knights spread over their
// halves of the field, over the same stretch of play: set against `battle_frame` of that size.
void versus_frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    cs::register_game_types();
    cs::World world(5);
    cs::ContentLibrary content(CS_CONTENT_DIR);
    if (!content.open() || !(world.set_scene_source(&content), world.load_scene_now("Versus"))) {
        state.SkipWithError("the two-player scene did not load");
        return;
    }
    cs::ObjectRef red = world.find_template("VersusRedKnight"), blue = world.find_template("VersusBlueKnight");
    cs::Random& r = world.random();
    for (int i = 0; i < count; ++i) {
        bool second = i % 2;
        cs::Vec3 at{second ? r.range(0.0f, 30.0f) : r.range(-30.0f, 0.0f), 0, r.range(-28.0f, 28.0f)};
        cs::SceneObject* u = world.spawn(second ? blue : red, at, cs::Quat::identity());
        auto* c = u ? u->get_component<cs::CharacterMultiplayer>() : nullptr;
        if (!c) continue;
        u->set_tag(second ? "Player 2 unit" : "Player 1 unit");
        c->attackTag = second ? "Player 1 unit" : "Player 2 unit";
        c->attackCastleTag = second ? "Player 1 castle" : "Player 2 castle";
        c->damage = 0;
    }
    for (int i = 0; i < kLeadFrames; ++i) world.step(1.0f / 60);
    for (auto _ : state) world.step(1.0f / 60);
    state.SetLabel(std::to_string(count) + " units, one whole two-player frame");
    cs::Log::clear();
}

// The naive target search: each unit finds its nearest opponent by scanning every one.
void target_scan_reference(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    cs::Random r(5);
    std::vector<cs::Vec3> knights, enemies;
    for (int i = 0; i < count; ++i)
        (i % 2 ? enemies : knights).push_back({r.range(-28.0f, 28.0f), 0, r.range(-30.0f, 30.0f)});
    for (auto _ : state) {
        float total = 0;
        for (const auto* side : {&knights, &enemies}) {
            const auto& others = side == &knights ? enemies : knights;
            for (const cs::Vec3& me : *side) {
                float best = std::numeric_limits<float>::infinity();
                for (const cs::Vec3& o : others) best = std::min(best, cs::distance(me, o));
                total += best;
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(std::to_string(count) + " units, distance scans only");
}

// The units' own target search over the floor's field: each unit with no current target, so
// every search is a full one, and the grids rebuilt each round as after a frame's movement.
void target_search(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    cs::register_game_types();
    cs::World world(5);
    cs::Random r(5);
    std::vector<cs::Character*> units;
    std::vector<cs::SceneObject*> objects;
    for (int i = 0; i < count; ++i) {
        bool enemy = i % 2;
        cs::SceneObject* o = world.create(enemy ? "orc" : "knight");
        o->set_tag(enemy ? "Enemy" : "Knight");
        o->set_position({r.range(-28.0f, 28.0f), 0, r.range(-30.0f, 30.0f)});
        auto* c = o->add_component<cs::Character>();
        c->set_enabled(false);  // searched by hand only
        c->attackTag = enemy ? "Knight" : "Enemy";
        units.push_back(c);
        objects.push_back(o);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < 2 && i < objects.size(); ++i) objects[i]->set_position(objects[i]->position());
        for (cs::Character* c : units) {
            c->currentTarget.reset();
            c->findCurrentTarget();
        }
        benchmark::DoNotOptimize(units.back()->currentTarget);
    }
    state.SetLabel(std::to_string(count) + " units, target search alone");
}

BENCHMARK(battle_frame)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(versus_frame)->Arg(300)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(linear_floor)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(target_scan_reference)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(target_search)->Arg(100)->Arg(300)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
