#pragma once
// How each kind of field is read from scene data, written to a dump, and re-pointed when a tree
// of objects is copied. Specialise FieldTraits<T> for a new kind; a plain struct becomes a record
// field by giving it `static void describe(RecordFields<T>&)`.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/data.h"
#include "engine/core/math.h"
#include "engine/core/object_ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"

namespace cs {

// A field's value does not fit; the message says what was expected.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Copies of objects by original, for re-pointing references inside a copied tree.
using RemapTable = std::unordered_map<const SceneObject*, SceneObject*>;

// What reading a field may need: the world, and how to find objects and templates by name.
struct LoadContext {
    World* world = nullptr;
    // An object by path: relative to the template root in a template, from the roots in a scene.
    std::function<SceneObject*(const std::string&)> resolve_object;
    // A template by name.
    std::function<ObjectRef(const std::string&)> resolve_template;
    // Where the field being read is, for messages of references resolved later.
    std::string where;
    struct Fixup {
        std::string where;
        std::function<void()> run;  // throws FieldError
    };
    std::vector<Fixup> fixups;
    void defer(std::function<void()> fn) { fixups.push_back({where, std::move(fn)}); }
};

template <class T, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static void read(const Data& j, bool& v, LoadContext&) {
        if (!j.is_boolean()) throw FieldError("expected true or false, got " + data_kind(j));
        v = j.as_bool();
    }
    static Data write(bool v) { return v; }
    static void remap(bool&, const RemapTable&) {}
};

template <>
struct FieldTraits<int> {
    static void read(const Data& j, int& v, LoadContext&);
    static Data write(int v) { return v; }
    static void remap(int&, const RemapTable&) {}
};

// A float field takes numbers within the float range; beyond it they would read as infinity.
float data_float(const Data& j);

template <>
struct FieldTraits<float> {
    static void read(const Data& j, float& v, LoadContext&) { v = data_float(j); }
    static Data write(float v) { return v; }
    static void remap(float&, const RemapTable&) {}
};

template <>
struct FieldTraits<std::string> {
    static void read(const Data& j, std::string& v, LoadContext&) {
        if (!j.is_text()) throw FieldError("expected a string, got " + data_kind(j));
        v = j.as_text();
    }
    static Data write(const std::string& v) { return v; }
    static void remap(std::string&, const RemapTable&) {}
};

template <>
struct FieldTraits<Vec2> {
    static void read(const Data& j, Vec2& v, LoadContext&);
    static Data write(Vec2 v) { return Data::list({v.x, v.y}); }
    static void remap(Vec2&, const RemapTable&) {}
};

template <>
struct FieldTraits<Vec3> {
    static void read(const Data& j, Vec3& v, LoadContext&);
    static Data write(Vec3 v) { return Data::list({v.x, v.y, v.z}); }
    static void remap(Vec3&, const RemapTable&) {}
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
    static void read(const Data& j, Quat& v, LoadContext& ctx);
    static Data write(Quat v);
    static void remap(Quat&, const RemapTable&) {}
};

template <>
struct FieldTraits<Color> {
    static void read(const Data& j, Color& v, LoadContext&);
    static Data write(Color v) { return Data::list({v.r, v.g, v.b, v.a}); }
    static void remap(Color&, const RemapTable&) {}
};

template <>
struct FieldTraits<Rect> {
    static void read(const Data& j, Rect& v, LoadContext&);
    static Data write(Rect v) { return Data::list({v.x, v.y, v.width, v.height}); }
    static void remap(Rect&, const RemapTable&) {}
};

// A scene object: its path in the data (null for none), its creation serial in a dump.
template <>
struct FieldTraits<ObjectRef> {
    static void read(const Data& j, ObjectRef& v, LoadContext& ctx);
    static Data write(const ObjectRef& v);
    static void remap(ObjectRef& v, const RemapTable& map);
};

// An object template: its name in the data and in a dump.
template <>
struct FieldTraits<Template> {
    static void read(const Data& j, Template& v, LoadContext& ctx);
    static Data write(const Template& v);
    static void remap(Template& v, const RemapTable& map);
};

// A component on an object given by path: the object must carry a component of type T.
template <class T>
struct FieldTraits<Ref<T>> {
    static void read(const Data& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_text()) throw FieldError("expected an object path, got " + data_kind(j));
        // The object is resolved by a fixup; find the component right after it.
        ctx.defer([&v, path = j.as_text(), &ctx] {
            SceneObject* obj = ctx.resolve_object ? ctx.resolve_object(path) : nullptr;
            if (!obj) throw FieldError("no object \"" + path + "\"");
            T* c = obj->get_component<T>();
            if (!c) throw FieldError("object \"" + path + "\" has no component of the needed type");
            v = Ref<T>(obj->ref(), c);
        });
    }
    static Data write(const Ref<T>& v) { return FieldTraits<ObjectRef>::write(v.object()); }
    static void remap(Ref<T>& v, const RemapTable& map) {
        SceneObject* o = v.object().get();
        if (!o) return;
        auto it = map.find(o);
        if (it == map.end()) return;
        // The copy carries a component of the same type at the same place.
        const auto& src = o->components();
        const auto& dst = it->second->components();
        for (size_t i = 0; i < src.size() && i < dst.size(); ++i)
            if (src[i].get() == static_cast<Component*>(v.get())) {
                v = Ref<T>(it->second->ref(), dynamic_cast<T*>(dst[i].get()));
                return;
            }
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void read(const Data& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_list()) throw FieldError("expected a list, got " + data_kind(j));
        v.clear();
        v.resize(j.size());
        std::string base = ctx.where;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.where = base + "[" + std::to_string(i) + "]";
            FieldTraits<T>::read(j[i], v[i], ctx);
        }
        ctx.where = base;
    }
    static Data write(const std::vector<T>& v) {
        Data out = Data::list();
        for (const auto& e : v) out.push_back(FieldTraits<T>::write(e));
        return out;
    }
    static void remap(std::vector<T>& v, const RemapTable& map) {
        for (auto& e : v) FieldTraits<T>::remap(e, map);
    }
};

// A value that may be left out: null (or, in a record, a missing field) leaves it empty.
template <class T>
struct FieldTraits<std::optional<T>> {
    static void read(const Data& j, std::optional<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        T value{};
        FieldTraits<T>::read(j, value, ctx);
        v = std::move(value);
    }
    static Data write(const std::optional<T>& v) { return v ? FieldTraits<T>::write(*v) : Data(); }
    static void remap(std::optional<T>& v, const RemapTable& map) {
        if (v) FieldTraits<T>::remap(*v, map);
    }
};

// ---- the one way a member becomes a field ----

// How one field of an `Owner` is read from data, written to a dump, copied from another owner
// and re-pointed in a copied tree. Component types and records both build their fields here.
template <class Owner>
struct FieldAccess {
    std::function<void(Owner&, const Data&, LoadContext&)> read;
    std::function<Data(const Owner&)> write;
    std::function<void(Owner& dst, const Owner& src)> copy;
    std::function<void(Owner&, const RemapTable&)> remap;
};

// The access to `member` of a `T` seen as its base `Owner` (T itself for a record).
template <class Owner, class T, class F, class C>
FieldAccess<Owner> field_access(F C::*member) {
    FieldAccess<Owner> a;
    a.read = [member](Owner& o, const Data& j, LoadContext& ctx) {
        FieldTraits<F>::read(j, static_cast<T&>(o).*member, ctx);
    };
    a.write = [member](const Owner& o) { return FieldTraits<F>::write(static_cast<const T&>(o).*member); };
    a.copy = [member](Owner& dst, const Owner& src) {
        static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
    };
    a.remap = [member](Owner& o, const RemapTable& map) { FieldTraits<F>::remap(static_cast<T&>(o).*member, map); };
    return a;
}

// ---- records: plain structs with named fields, read from JSON objects ----

template <class R>
class RecordFields {
public:
    struct Entry : FieldAccess<R> {
        std::string name;
        bool required = true;
    };
    template <class F>
    RecordFields& field(const std::string& name, F R::*member, bool required = true) {
        Entry e;
        static_cast<FieldAccess<R>&>(e) = field_access<R, R>(member);
        e.name = name;
        e.required = required;
        entries.push_back(std::move(e));
        return *this;
    }
    std::vector<Entry> entries;
};

template <class R>
concept Record = requires(RecordFields<R>& f) { R::describe(f); };

template <Record R>
struct FieldTraits<R> {
    static const RecordFields<R>& fields() {
        static const RecordFields<R> f = [] {
            RecordFields<R> r;
            R::describe(r);
            return r;
        }();
        return f;
    }
    static void read(const Data& j, R& v, LoadContext& ctx) {
        if (!j.is_object()) throw FieldError("expected an object, got " + data_kind(j));
        for (const auto& [key, value] : j.members()) {
            bool known = false;
            for (const auto& e : fields().entries) known = known || e.name == key;
            if (!known) throw FieldError("unknown field \"" + key + "\"");
        }
        std::string base = ctx.where;
        for (const auto& e : fields().entries) {
            const Data* it = j.find(e.name);
            if (!it) {
                if (e.required) throw FieldError("missing field \"" + e.name + "\"");
                continue;
            }
            ctx.where = base + "." + e.name;
            try {
                e.read(v, *it, ctx);
            } catch (const FieldError& err) {
                ctx.where = base;
                throw FieldError("field \"" + e.name + "\": " + err.what());
            }
        }
        ctx.where = base;
    }
    static Data write(const R& v) {
        Data out = Data::object();
        for (const auto& e : fields().entries) out[e.name] = e.write(v);
        return out;
    }
    static void remap(R& v, const RemapTable& map) {
        for (const auto& e : fields().entries) e.remap(v, map);
    }
};

}  // namespace cs
