/*
 * Turns scene data into field values and back, throwing FieldError when the kind, length or range
 * is wrong. Floats go through data_float, and the fixed-size lists through read_floats. A template
 * is looked up while its field is read, but an object reference is deferred as a fixup, so its
 * target may be created later in the load. The remap functions re-point references inside a copied
 * tree.
 */
#include "engine/core/field_traits.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace cs {

void FieldTraits<int>::read(const Data& j, int& v, LoadContext&) {
    if (j.is_integer()) {
        int64_t n = j.as_int();
        // Checked while still 64 bits wide: 3000000000 is refused instead of being narrowed to a
        // wrong value.
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw FieldError("integer out of range");
        v = static_cast<int>(n);
        return;
    }
    throw FieldError("expected an integer, got " + data_kind(j));
}

float data_float(const Data& j) {
    if (!j.is_number()) throw FieldError("expected a number, got " + data_kind(j));
    double d = j.as_double();
    // Tested as a double, before narrowing: 1e39 is finite here but above the float maximum of
    // about 3.4e38. NaN and infinity are refused too.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", d);
        throw FieldError(std::string("the number ") + text + " is beyond the float range");
    }
    return static_cast<float>(d);
}

namespace {
// Writes only as many floats as the list holds, so out needs room for max_n and later entries keep
// what the caller put there. Callers read into a local array, so a throw halfway leaves the field
// unchanged.
void read_floats(const Data& j, float* out, size_t min_n, size_t max_n) {
    if (!j.is_list() || j.size() < min_n || j.size() > max_n) {
        throw FieldError(min_n == max_n
                             ? "expected a list of " + std::to_string(min_n) + " numbers"
                             : "expected a list of " + std::to_string(min_n) + " to " +
                                   std::to_string(max_n) + " numbers");
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw FieldError("expected numbers in the list");
        out[i] = data_float(j[i]);
    }
}
}  // namespace

void FieldTraits<Vec2>::read(const Data& j, Vec2& v, LoadContext&) {
    float f[2];
    read_floats(j, f, 2, 2);
    v = {f[0], f[1]};
}

void FieldTraits<Vec3>::read(const Data& j, Vec3& v, LoadContext&) {
    float f[3];
    read_floats(j, f, 3, 3);
    v = {f[0], f[1], f[2]};
}

void FieldTraits<Quat>::read(const Data& j, Quat& v, LoadContext&) {
    float f[3];
    read_floats(j, f, 3, 3);
    v = Quat::euler(f[0], f[1], f[2]);
}

Data FieldTraits<Quat>::write(Quat v) {
    Vec3 e = v.to_euler();
    return Data::list({e.x, e.y, e.z});
}

void FieldTraits<Color>::read(const Data& j, Color& v, LoadContext&) {
    // The preset fourth value makes alpha optional: [0.2, 0.4, 0.6] reads as those three with
    // alpha 1.
    float f[4] = {1, 1, 1, 1};
    read_floats(j, f, 3, 4);
    v = {f[0], f[1], f[2], f[3]};
}

void FieldTraits<Rect>::read(const Data& j, Rect& v, LoadContext&) {
    float f[4];
    read_floats(j, f, 4, 4);
    v = {f[0], f[1], f[2], f[3]};
}

void FieldTraits<ObjectRef>::read(const Data& j, ObjectRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_text()) throw FieldError("expected an object path, got " + data_kind(j));
    // The path is copied, but v and ctx are held by reference, so both must stay at the same
    // address until the fixup runs. Until then v keeps its earlier value.
    ctx.defer([&v, path = j.as_text(), &ctx] {
        SceneObject* o = ctx.resolve_object ? ctx.resolve_object(path) : nullptr;
        if (!o) throw FieldError("no object \"" + path + "\"");
        v = o->ref();
    });
}

Data FieldTraits<ObjectRef>::write(const ObjectRef& v) {
    SceneObject* o = v.get();
    if (!o) return nullptr;
    // A dump gives the serial, a number, which read does not take back as it expects a path.
    return o->serial();
}

void FieldTraits<ObjectRef>::remap(ObjectRef& v, const RemapTable& map) {
    SceneObject* o = v.get();
    if (!o) return;
    auto it = map.find(o);
    // An object outside the copied tree is not in the map, so the reference goes on pointing at
    // the original.
    if (it != map.end()) v = it->second->ref();
}

void FieldTraits<Template>::read(const Data& j, Template& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.object.reset();
        return;
    }
    if (!j.is_text()) throw FieldError("expected a template name, got " + data_kind(j));
    std::string name = j.as_text();
    // Resolved at once, so the template must be known before a field that names it is read. With
    // no resolver set, the empty reference ends in the same error as an unknown name.
    ObjectRef t = ctx.resolve_template ? ctx.resolve_template(name) : ObjectRef();
    if (!t.exists()) throw FieldError("no template \"" + name + "\"");
    v.object = t;
}

Data FieldTraits<Template>::write(const Template& v) {
    SceneObject* o = v.object.get();
    if (!o) return nullptr;
    return o->name();
}

void FieldTraits<Template>::remap(Template& v, const RemapTable& map) {
    FieldTraits<ObjectRef>::remap(v.object, map);
}

}  // namespace cs
