/*
 * Holds the tables behind the header's templates and converts loosely typed data into the argument
 * an operation expects. add<T>() goes through slot(), which gives one TypeInfo per name and fills
 * the two maps that both find() overloads read. Class-level members sit in two separate lists
 * matched by name, one to read and write them and one to put them back. Behaviour::call() relies
 * on value_to_arg() to hand an operation exactly the alternative its wrapper takes out.
 */
#include "engine/core/type_registry.h"

#include <cmath>

namespace cs {

const char* arg_kind_name(ArgKind kind) {
    switch (kind) {
        case ArgKind::none: return "no argument";
        case ArgKind::boolean: return "a boolean";
        case ArgKind::integer: return "an integer";
        case ArgKind::number: return "a number";
        case ArgKind::text: return "a string";
    }
    return "?";
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(const std::string& n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

bool value_to_arg(const Value& v, ArgKind kind, Value& out) {
    switch (kind) {
        case ArgKind::none:
            out = std::monostate{};
            return true;  // an argument given to a parameterless operation is ignored
        case ArgKind::boolean:
            if (auto b = std::get_if<bool>(&v)) {
                out = *b;
                return true;
            }
            return false;
        case ArgKind::integer:
            if (auto i = std::get_if<int>(&v)) {
                out = *i;
                return true;
            }
            // A float passes only when it is whole: 3.0f becomes 3, while 3.5f is refused rather
            // than rounded.
            if (auto f = std::get_if<float>(&v); f && std::floor(*f) == *f) {
                out = static_cast<int>(*f);
                return true;
            }
            return false;
        case ArgKind::number:
            if (auto f = std::get_if<float>(&v)) {
                out = *f;
                return true;
            }
            if (auto i = std::get_if<int>(&v)) {
                out = static_cast<float>(*i);
                return true;
            }
            return false;
        case ArgKind::text:
            if (auto s = std::get_if<std::string>(&v)) {
                out = *s;
                return true;
            }
            return false;
    }
    return false;
}

Value data_to_value(const Data& j) {
    if (j.is_boolean()) return j.as_bool();
    // Tested before is_number(), so a whole number stays an int and can serve an integer operation
    // directly.
    if (j.is_integer()) return static_cast<int>(j.as_int());
    if (j.is_number()) return j.as_float();
    if (j.is_text()) return j.as_text();
    return std::monostate{};
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::slot(const std::string& name, std::type_index type) {
    auto it = by_name_.find(name);
    if (it != by_name_.end()) {
        // The entry is emptied in place, so pointers handed out by find() stay valid. The old
        // type's key goes first, since the name may now stand for another type.
        TypeInfo& info = *it->second;
        by_type_.erase(info.type);
        info = TypeInfo{};
        info.name = name;
        info.type = type;
        by_type_[type] = &info;
        return info;
    }
    // Each TypeInfo is allocated on its own: both maps hold raw pointers to it, which must survive
    // the growth of types_.
    types_.push_back(std::make_unique<TypeInfo>());
    TypeInfo& info = *types_.back();
    info.name = name;
    info.type = type;
    by_name_[name] = &info;
    by_type_[type] = &info;
    return info;
}

void TypeRegistry::put_static(StaticInfo s) {
    // A member registered again is replaced where it stands, so statics() keeps the order of first
    // registration.
    for (auto& e : statics_)
        if (e.name == s.name) {
            e = std::move(s);
            return;
        }
    statics_.push_back(std::move(s));
}

void TypeRegistry::add_static_reset(const std::string& name, std::function<void()> reset) {
    for (auto& [n, r] : resets_)
        if (n == name) {
            r = std::move(reset);
            return;
        }
    resets_.emplace_back(name, std::move(reset));
}

void TypeRegistry::reset_statics() const {
    // Runs in order of first registration, so a reset that builds on other members should be
    // registered after them.
    for (const auto& [name, reset] : resets_) reset();
}

const TypeInfo* TypeRegistry::find(const std::string& name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::types() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

}  // namespace cs
