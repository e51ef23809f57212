#pragma once
// The one registry of component types: their fields (settings read from scene data and run-time
// fields worth inspecting), their operations callable by name, and the class-level members of
// the game. The scene loader, spawning, button bindings, delayed calls by name, the scenario
// runner and the dump all use it.
//
//   registry.add<Castle>("Castle")
//       .setting("lives", &Castle::lives)
//       .option("size", &Castle::size)          // may be left out of the data
//       .state("destroyed", &Castle::destroyed) // inspect only
//       .op("Hit", &Castle::Hit);

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_traits.h"
#include "engine/core/value.h"

namespace cs {

enum class FieldRole {
    setting,  // must be given by the data
    option,   // may be given by the data; the constructor's value otherwise
    state,    // run-time only: dumped and settable by scenarios, never read from data
};

struct FieldInfo : FieldAccess<Component> {
    std::string name;
    FieldRole role = FieldRole::setting;
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::none;
    std::function<void(Component&, const Value&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    int start_order = 0;  // lower starts first
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const FieldInfo* field(const std::string& n) const;
    const OperationInfo* operation(const std::string& n) const;
};

struct StaticInfo {
    std::string name;  // "Class.member"
    std::function<Data()> read;
    // Reads the value whole (references through `ctx`) and only then stores it; may throw FieldError.
    std::function<void(const Data&, LoadContext& ctx)> write;
};

// Converts a Value to an operation's argument type; false when it cannot.
bool value_to_arg(const Value& v, ArgKind kind, Value& out);
// Reads a JSON scalar as a Value (null, bool, int, float or string).
Value data_to_value(const Data& j);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& setting(const std::string& name, F C::*member) {
        return field(name, member, FieldRole::setting);
    }
    template <class F, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& option(const std::string& name, F C::*member) {
        return field(name, member, FieldRole::option);
    }
    template <class F, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& state(const std::string& name, F C::*member) {
        return field(name, member, FieldRole::state);
    }
    TypeBuilder& start_order(int order) {
        info_.start_order = order;
        return *this;
    }

    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(const std::string& name, void (C::*fn)()) {
        info_.operations.push_back({name, ArgKind::none,
                                    [fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(const std::string& name, void (C::*fn)(int)) {
        info_.operations.push_back({name, ArgKind::integer, [fn](Component& c, const Value& v) {
                                        (static_cast<T&>(c).*fn)(std::get<int>(v));
                                    }});
        return *this;
    }
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(const std::string& name, void (C::*fn)(float)) {
        info_.operations.push_back({name, ArgKind::number, [fn](Component& c, const Value& v) {
                                        (static_cast<T&>(c).*fn)(std::get<float>(v));
                                    }});
        return *this;
    }
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(const std::string& name, void (C::*fn)(bool)) {
        info_.operations.push_back({name, ArgKind::boolean, [fn](Component& c, const Value& v) {
                                        (static_cast<T&>(c).*fn)(std::get<bool>(v));
                                    }});
        return *this;
    }
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(const std::string& name, void (C::*fn)(const std::string&)) {
        info_.operations.push_back({name, ArgKind::text, [fn](Component& c, const Value& v) {
                                        (static_cast<T&>(c).*fn)(std::get<std::string>(v));
                                    }});
        return *this;
    }
    template <class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(const std::string& name, void (C::*fn)(std::string)) {
        info_.operations.push_back({name, ArgKind::text, [fn](Component& c, const Value& v) {
                                        (static_cast<T&>(c).*fn)(std::get<std::string>(v));
                                    }});
        return *this;
    }

private:
    template <class F, class C>
    TypeBuilder& field(const std::string& name, F C::*member, FieldRole role) {
        FieldInfo f;
        static_cast<FieldAccess<Component>&>(f) = field_access<Component, T>(member);
        f.name = name;
        f.role = role;
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeInfo& info_;
};

class TypeRegistry {
public:
    // The program's registry.
    static TypeRegistry& global();

    // Registers T under `name`; registering the same name again returns the existing entry
    // rebuilt from scratch (so test fixtures can register freely).
    template <class T>
    TypeBuilder<T> add(const std::string& name) {
        TypeInfo& info = slot(name, typeid(T));
        info.make = [] { return std::unique_ptr<Component>(new T()); };
        return TypeBuilder<T>(info);
    }

    // ---- class-level members: each registered once, with the value reset_statics() puts back ----

    // A member for the dump and for scenario "set"; `reset` is its value, or (for a view of other
    // members) a function that puts them back.
    template <class F, class V>
    void add_static(const std::string& name, F* member, V reset) {
        StaticInfo s;
        s.name = name;
        s.read = [member] { return FieldTraits<F>::write(*member); };
        s.write = [member](const Data& j, LoadContext& ctx) {
            F value = *member;
            FieldTraits<F>::read(j, value, ctx);
            for (auto& fix : ctx.fixups) fix.run();
            ctx.fixups.clear();
            *member = value;
        };
        put_static(std::move(s));
        if constexpr (std::is_invocable_v<V&>)
            add_static_reset(name, std::function<void()>(std::move(reset)));
        else
            add_static_reset(name, member, std::move(reset));
    }

    // A value read through a function (e.g. whether a singleton is set), and its reset.
    void add_static_reader(const std::string& name, std::function<Data()> read, std::function<void()> reset) {
        StaticInfo s;
        s.name = name;
        s.read = std::move(read);
        s.write = [name](const Data&, LoadContext&) { throw FieldError(name + " cannot be set"); };
        put_static(std::move(s));
        add_static_reset(name, std::move(reset));
    }

    // A property read and written through functions (a write may throw FieldError), so a
    // scenario "set" goes through the property's own setter; and its reset.
    void add_static_property(const std::string& name, std::function<Data()> read,
                             std::function<void(const Data&)> write, std::function<void()> reset) {
        put_static({name, std::move(read), [write = std::move(write)](const Data& d, LoadContext&) { write(d); }});
        add_static_reset(name, std::move(reset));
    }

    // A member that is not dumped (a live pointer, a notice's listeners): only reset.
    template <class F, class V>
    void add_static_reset(const std::string& name, F* member, V value) {
        add_static_reset(name, [member, value = F(std::move(value))] { *member = value; });
    }
    void add_static_reset(const std::string& name, std::function<void()> reset);

    // Puts every class-level member back to its registered value (a new run in the same
    // process, as tests and fuzz targets make).
    void reset_statics() const;

    // A section of a scene's "settings" and its check (a message for one line, or empty), run by
    // the loader.
    using SettingsCheck = std::function<std::string(const Data& scene_settings)>;
    void add_settings_section(const std::string& name, SettingsCheck check) { settings_[name] = std::move(check); }
    const SettingsCheck* settings_section(const std::string& name) const {
        auto it = settings_.find(name);
        return it == settings_.end() ? nullptr : &it->second;
    }

    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index type) const;
    const std::vector<StaticInfo>& statics() const { return statics_; }
    std::vector<const TypeInfo*> types() const;

private:
    // Replaces the member of the same name, or adds it.
    void put_static(StaticInfo s);
    TypeInfo& slot(const std::string& name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
    std::vector<StaticInfo> statics_;
    std::vector<std::pair<std::string, std::function<void()>>> resets_;  // by member name, in registration order
    std::unordered_map<std::string, SettingsCheck> settings_;
};

}  // namespace cs
