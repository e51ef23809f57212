#pragma once
// How the two-player behaviours tell the sides apart in one process: the side in play is the side
// object whose camera is the camera in use (the root of the main camera's hierarchy); only that
// side handles the pointer, the keys and the on-screen controls. Each side keeps its own interface
// (gold, unit buttons, warnings, kill notices, strengths) below its `hud` object, so parts are
// found there, shown or hidden, before the whole scene is searched.

#include <string>

#include "engine/core/object_ref.h"

namespace cs {

class World;
class SceneObject;

// The side object at the root of the main camera's hierarchy; nullptr without a main camera.
SceneObject* side_in_play(const World& world);

// The first object of that name, shown or hidden, at or below `root`.
SceneObject* find_at_or_below(SceneObject& root, const std::string& name);

// The first scene object of that name in creation order, shown or hidden (templates excluded).
ObjectRef find_including_hidden(const World& world, const std::string& name);

// A part of a side's interface: below `hud` when it is set, else a shown scene object by name.
ObjectRef find_side_part(const World& world, const ObjectRef& hud, const std::string& name);

}  // namespace cs
