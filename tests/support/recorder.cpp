/*
 * Keeps the trace shared by the test behaviours and describes those behaviours to the global type
 * registry, member by member.
 */
#include "support/recorder.h"

#include "engine/core/type_registry.h"

namespace cs::test {

// One vector for the whole process, built on the first call; entries stay until a caller clears
// them.
std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

void register_test_types() {
    auto& r = TypeRegistry::global();
    r.add<Recorder>("TestRecorder")
        .setting("label", &Recorder::label)
        .state("hits", &Recorder::hits)
        .op("Hit", &Recorder::Hit)
        .op("Add", &Recorder::Add);
    r.add<EarlyRecorder>("TestEarlyRecorder")
        .start_order(-10)
        .setting("label", &EarlyRecorder::label)
        .state("hits", &EarlyRecorder::hits);
    r.add<Holder>("TestHolder")
        .option("target", &Holder::target)
        .option("recorder", &Holder::recorder)
        .option("prefab", &Holder::prefab)
        .option("list", &Holder::list)
        .setting("speed", &Holder::speed);
}

}  // namespace cs::test
