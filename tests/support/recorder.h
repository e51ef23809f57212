#pragma once
// Test behaviours: a recorder that writes every hook it gets into a shared trace, and a holder of
// references for copy tests. Registered under test-only type names.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/core/world.h"

namespace cs::test {

// The trace every Recorder writes to: "label:hook".
std::vector<std::string>& trace();

class Recorder : public Behaviour {
public:
    explicit Recorder(std::string l = {}) : label(std::move(l)) {}
    std::string label;
    int hits = 0;

    void awake() override { trace().push_back(label + ":awake"); }
    void on_enable() override { trace().push_back(label + ":enable"); }
    void on_disable() override { trace().push_back(label + ":disable"); }
    void start() override { trace().push_back(label + ":start"); }
    void update() override { trace().push_back(label + ":update"); }
    void late_update() override { trace().push_back(label + ":late"); }
    void on_destroy() override { trace().push_back(label + ":destroy"); }
    void Hit() { ++hits; trace().push_back(label + ":Hit"); }
    void Add(int n) { hits += n; }
};

// Runs before others: start order -10.
class EarlyRecorder : public Recorder {
public:
    using Recorder::Recorder;
};

class Holder : public Behaviour {
public:
    ObjectRef target;
    Ref<Recorder> recorder;
    Template prefab;
    std::vector<ObjectRef> list;
    float speed = 1;
};

// Registers the test types (idempotent).
void register_test_types();

}  // namespace cs::test
