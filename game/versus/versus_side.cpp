/*
 * Finds the scene objects the two sides work with: the camera in use picks the side, and an
 * interface part is sought below that side's `hud`.
 */
#include "game/versus/versus_side.h"

#include "engine/core/world.h"

namespace cs {

SceneObject* side_in_play(const World& world) {
    SceneObject* cam = world.main_camera().get();
    return cam ? cam->root() : nullptr;
}

SceneObject* find_at_or_below(SceneObject& root, const std::string& name) {
    // Depth first in child order, without recursion.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->name() == name && !o->destroy_pending()) return o;
        // Children go on in reverse so the first is popped next: with children A and B, the visit
        // runs root, A, everything below A, then B.
        stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
    }
    return nullptr;
}

ObjectRef find_including_hidden(const World& world, const std::string& name) {
    if (ObjectRef shown = world.find(name)) return shown;
    for (SceneObject* o : world.objects())
        if (o->name() == name && !o->destroy_pending()) return o->ref();
    return {};
}

ObjectRef find_side_part(const World& world, const ObjectRef& hud, const std::string& name) {
    if (SceneObject* h = hud.get()) {
        SceneObject* f = find_at_or_below(*h, name);
        // A miss below a live `hud` returns empty without trying the scene, where the other side's
        // part of that name could answer.
        return f ? f->ref() : ObjectRef();
    }
    return world.find(name);
}

}  // namespace cs
