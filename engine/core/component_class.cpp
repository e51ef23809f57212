/*
 * Keeps one record per concrete component class, found by its runtime type, and hands out the kind
 * numbers that index each record's answers.
 */
#include "engine/core/component_class.h"

#include <memory>
#include <unordered_map>

#include "engine/core/component.h"

namespace cs {

namespace {
std::unordered_map<std::type_index, std::unique_ptr<ComponentClass>>& classes() {
    static std::unordered_map<std::type_index, std::unique_ptr<ComponentClass>> all;
    return all;
}
}  // namespace

const ComponentClass* ComponentClass::of(const Component& c) {
    // Component has virtual methods, so typeid gives the object's concrete class.
    auto& slot = classes()[std::type_index(typeid(c))];
    if (!slot) slot = std::make_unique<ComponentClass>();
    return slot.get();
}

int ComponentClass::next_kind() {
    static int next = 0;
    return next++;
}

void ComponentClass::set_answer(int kind, bool yes) const {
    auto k = static_cast<size_t>(kind);
    // Kinds skipped over get -1, not yet asked: growing from 2 entries for kind 5 leaves 2 to 4
    // open.
    if (answers_.size() <= k) answers_.resize(k + 1, -1);
    answers_[k] = yes ? 1 : 0;
}

}  // namespace cs
