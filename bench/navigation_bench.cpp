// Navigation cost per frame: agents crossing a 100 x 60 field from both ends, turning back at
// the far side, so the crowd keeps walking and meeting head on. The "overlapping" counter tells
// how much agents walk through each other. Each count runs twice with the
// same paths: with the battle scene's crowd settings, and as the raw crowd with default settings.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/data_json.h"

namespace {

// The battle scene's "settings" block, read from its file.
cs::Data battle_settings() {
    std::ifstream in(std::string(CS_CONTENT_DIR) + "/scenes/GamePlay.json");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("settings")) return cs::Data::object();
    return cs::to_data(j["settings"]);
}

void walk(benchmark::State& state, bool battle_tuning) {
    const int count = static_cast<int>(state.range(0));
    cs::World world(7);
    if (battle_tuning) world.set_scene_settings(battle_settings());
    world.create("ground")->add_component<cs::NavWalkable>()->size = {100, 60};
    std::vector<cs::NavAgent*> agents;
    for (int i = 0; i < count; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        cs::SceneObject* o = world.create("unit");
        o->set_position({side * 45, 0, -28 + 56.0f * static_cast<float>(i / 2) / static_cast<float>(count / 2)});
        auto* a = o->add_component<cs::NavAgent>();
        a->stopping_distance = 1;
        a->set_destination({-side * 45, 0, o->position().z});
        agents.push_back(a);
    }
    world.step(1.0f / 60);  // builds the mesh and places the crowd
    auto& nav = world.service<cs::Navigation>();
    auto frame = [&] {
        world.step(1.0f / 60);
        for (cs::NavAgent* a : agents)
            if (cs::distance(a->object().position(), a->destination()) < 1.5f) {
                cs::Vec3 d = a->destination();
                a->set_destination({-d.x, 0, d.z});
            }
    };
    // How far units walk through each other, 400 frames (the sides have met) in: the share of
    // agents whose nearest other agent is closer than one radius (half an agent's width).
    for (int i = 0; i < 400; ++i) frame();
    int deep = 0;
    for (size_t i = 0; i < agents.size(); ++i) {
        float nearest = 1e9f;
        for (size_t j = 0; j < agents.size(); ++j)
            if (i != j) nearest = std::min(nearest, cs::distance(agents[i]->object().position(), agents[j]->object().position()));
        deep += nearest < agents[i]->radius;
    }
    state.counters["overlapping"] = static_cast<double>(deep) / static_cast<double>(agents.size());
    for (auto _ : state) frame();
    state.counters["agents"] = static_cast<double>(nav.agent_count());
    state.SetLabel(std::to_string(nav.agent_count()) + (battle_tuning ? " agents, battle crowd settings" : " agents, raw crowd, default settings"));
}

void navigation_frame(benchmark::State& state) { walk(state, true); }
void raw_crowd_frame(benchmark::State& state) { walk(state, false); }

BENCHMARK(navigation_frame)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(raw_crowd_frame)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
