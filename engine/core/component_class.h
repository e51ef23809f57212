#pragma once
// What kinds a concrete component class is: "is a component of this class a T?" answered once
// per class and kind and kept in a small table, so component look-ups by type compare a table
// entry instead of running a dynamic_cast on every component they pass.

#include <cstddef>
#include <typeindex>
#include <vector>

namespace cs {

class Component;

class ComponentClass {
public:
    // The class record of a component's concrete class, made on first use.
    static const ComponentClass* of(const Component& c);

    // A small number for each kind asked about (any class: components, behaviours, interfaces).
    template <class T>
    static int kind() {
        static const int k = next_kind();
        return k;
    }

    // 1 when the class is a kind, 0 when not, -1 when not yet asked.
    signed char answer(int kind) const {
        return static_cast<size_t>(kind) < answers_.size() ? answers_[static_cast<size_t>(kind)] : -1;
    }
    void set_answer(int kind, bool yes) const;

private:
    static int next_kind();
    mutable std::vector<signed char> answers_;
};

}  // namespace cs
