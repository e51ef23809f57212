#include "engine/core/field_traits.h"

#include <cmath>
#include <limits>

namespace cs {

std::string json_kind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "an unknown value";
    }
}

void FieldTraits<int>::read(const Json& j, int& v, LoadContext&) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        auto n = j.get<long long>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            throw FieldError("integer out of range");
        v = static_cast<int>(n);
        return;
    }
    throw FieldError("expected an integer, got " + json_kind(j));
}

float json_float(const Json& j) {
    if (!j.is_number()) throw FieldError("expected a number, got " + json_kind(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw FieldError("the number " + j.dump() + " is beyond the float range");
    return static_cast<float>(d);
}

namespace {
void read_floats(const Json& j, float* out, size_t min_n, size_t max_n) {
    if (!j.is_array() || j.size() < min_n || j.size() > max_n) {
        throw FieldError(min_n == max_n
                             ? "expected a list of " + std::to_string(min_n) + " numbers"
                             : "expected a list of " + std::to_string(min_n) + " to " +
                                   std::to_string(max_n) + " numbers");
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw FieldError("expected numbers in the list");
        out[i] = json_float(j[i]);
    }
}
}  // namespace

void FieldTraits<Vec2>::read(const Json& j, Vec2& v, LoadContext&) {
    float f[2];
    read_floats(j, f, 2, 2);
    v = {f[0], f[1]};
}

void FieldTraits<Vec3>::read(const Json& j, Vec3& v, LoadContext&) {
    float f[3];
    read_floats(j, f, 3, 3);
    v = {f[0], f[1], f[2]};
}

void FieldTraits<Quat>::read(const Json& j, Quat& v, LoadContext&) {
    float f[3];
    read_floats(j, f, 3, 3);
    v = Quat::euler(f[0], f[1], f[2]);
}

Json FieldTraits<Quat>::write(Quat v) {
    Vec3 e = v.to_euler();
    return Json::array({e.x, e.y, e.z});
}

void FieldTraits<Color>::read(const Json& j, Color& v, LoadContext&) {
    float f[4] = {1, 1, 1, 1};
    read_floats(j, f, 3, 4);
    v = {f[0], f[1], f[2], f[3]};
}

void FieldTraits<Rect>::read(const Json& j, Rect& v, LoadContext&) {
    float f[4];
    read_floats(j, f, 4, 4);
    v = {f[0], f[1], f[2], f[3]};
}

void FieldTraits<ObjectRef>::read(const Json& j, ObjectRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) throw FieldError("expected an object path, got " + json_kind(j));
    ctx.defer([&v, path = j.get<std::string>(), &ctx] {
        SceneObject* o = ctx.resolve_object ? ctx.resolve_object(path) : nullptr;
        if (!o) throw FieldError("no object \"" + path + "\"");
        v = o->ref();
    });
}

Json FieldTraits<ObjectRef>::write(const ObjectRef& v) {
    SceneObject* o = v.get();
    if (!o) return nullptr;
    return o->serial();
}

void FieldTraits<ObjectRef>::remap(ObjectRef& v, const RemapTable& map) {
    SceneObject* o = v.get();
    if (!o) return;
    auto it = map.find(o);
    if (it != map.end()) v = it->second->ref();
}

void FieldTraits<Template>::read(const Json& j, Template& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.object.reset();
        return;
    }
    if (!j.is_string()) throw FieldError("expected a template name, got " + json_kind(j));
    std::string name = j.get<std::string>();
    ObjectRef t = ctx.resolve_template ? ctx.resolve_template(name) : ObjectRef();
    if (!t.exists()) throw FieldError("no template \"" + name + "\"");
    v.object = t;
}

Json FieldTraits<Template>::write(const Template& v) {
    SceneObject* o = v.object.get();
    if (!o) return nullptr;
    return o->name();
}

void FieldTraits<Template>::remap(Template& v, const RemapTable& map) {
    FieldTraits<ObjectRef>::remap(v.object, map);
}

}  // namespace cs
