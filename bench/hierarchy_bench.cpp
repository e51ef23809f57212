// One frame of 1,000, 10,000 and 100,000 objects that each turn a little and read where they
// are, once as one chain (each the child of the one before) and once side by side (all roots).
// A frame's cost per object stays the same however deep the chain: the chain's time per object
// ("per object" below) against the flat one's is the ratio to watch, and it must not grow with
// the depth.

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace {

// Turns its object a little about its own up axis and reads its world position and rotation.
class Turner : public cs::Behaviour {
public:
    float sum = 0;
    void update() override {
        object().rotate({0, 0.1f, 0});
        cs::Vec3 p = object().position();
        sum += p.x + object().rotation().w;
    }
};

void frame(benchmark::State& state, bool chain) {
    static const bool registered = [] {
        cs::TypeRegistry::global().add<Turner>("BenchTurner");
        return true;
    }();
    (void)registered;
    const int count = static_cast<int>(state.range(0));
    cs::World world(1);
    cs::SceneObject* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        cs::SceneObject* o = world.create("link", chain ? parent : nullptr);
        o->set_local_position({0.001f, 1, 0});
        o->add_component<Turner>();
        parent = o;
    }
    world.step(1.0f / 60);  // start-up
    for (auto _ : state) world.step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per object"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(count) + (chain ? " objects in one chain" : " roots"));
    cs::Log::clear();
}

void chain_frame(benchmark::State& state) { frame(state, true); }
void flat_frame(benchmark::State& state) { frame(state, false); }

}  // namespace

BENCHMARK(chain_frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(flat_frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
