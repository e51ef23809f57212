#pragma once
// An object template as a field holds it: the template's root object, named by the template's
// name in scene data and in a dump (the field's reading lives in field_traits.h).

#include "engine/core/object_ref.h"

namespace cs {

struct Template {
    ObjectRef object;
    SceneObject* get() const { return object.get(); }
    explicit operator bool() const { return object.exists(); }
    bool operator==(const Template& o) const { return object == o.object; }
};

}  // namespace cs
