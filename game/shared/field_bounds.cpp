/*
 * Keeps arrows and units from living on once they are outside the battle ground. When the battle
 * starts, the ground's collision box becomes a rectangle with a top height. Each frame the
 * positions of the arrows and of the units under the listed tags are tested against it. Whatever
 * lies outside is logged, destroyed and counted. If no ground was found at the start, the frame's
 * check returns at once.
 */
#include "game/shared/field_bounds.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/battle/arrow.h"

namespace cs {

// An object exactly on a limit still counts as inside: with the top at 0 and a depth of 10, y =
// -10 stays and y = -10.5 goes. Height above the ground has no limit.
bool outside_field(const FieldExtent& f, float margin, float depth, Vec3 p) {
    return p.y < f.top - depth || p.x < f.minX - margin || p.x > f.maxX + margin || p.z < f.minZ - margin ||
           p.z > f.maxZ + margin;
}

// The tests are written as !(a >= b) so that a NaN, for which each comparison is false, is refused
// too.
std::string FieldBounds::validate() const {
    if (!(margin >= 0) || !std::isfinite(margin) || !(depth > 0) || !std::isfinite(depth))
        return "\"margin\" must be 0 or more and \"depth\" above 0";
    return {};
}

void FieldBounds::start() {
    const ObjectRef ground = world().find_with_tag("Battle ground");
    const CollisionBox* box = ground ? ground->get_component<CollisionBox>() : nullptr;
    if (!box) {
        Log::error("FieldBounds: no \"Battle ground\" with a collision box; nothing leaves the field");
        return;
    }
    // The ground lies flat: its box, moved to its place, gives the field.
    const Vec3 c = ground->position() + box->center;
    // Half the size reaches to each side of the centre: 10 wide around x = 3 gives -2 to 8.
    const Vec3 half = box->size * 0.5f;
    field_ = {c.x - half.x, c.x + half.x, c.z - half.z, c.z + half.z, c.y + half.y};
    haveField = true;
}

void FieldBounds::take_out(SceneObject& o, const char* what) {
    const Vec3 p = o.position();
    Log::infof("FieldBounds: {} \"{}\" left the field at ({:.1f}, {:.1f}, {:.1f}) and is taken out", what, o.name(), p.x,
               p.y, p.z);
    world().destroy(&o);
    ++removed;
}

void FieldBounds::update() {
    if (!haveField) return;
    for (Arrow* a : world().find_all<Arrow>())
        if (outside_field(field_, margin, depth, a->object().position())) take_out(a->object(), "an arrow");
    // The tag's kept list, read in place: units leave the field seldom, so those outside are
    // gathered first and taken out after the pass.
    std::vector<SceneObject*> outside;  // allocates only once one is outside
    for (const std::string& tag : unitTags) {
        // One buffer serves each tag in turn, so it must be emptied first or units of the previous
        // tag would be taken out twice.
        outside.clear();
        for (SceneObject* u : world().shown_with_tag(world().tag_id(tag)))
            if (outside_field(field_, margin, depth, u->position())) outside.push_back(u);
        for (SceneObject* u : outside) take_out(*u, "a unit");
    }
}

void register_field_bounds_type() {
    TypeRegistry::global()
        .add<FieldBounds>("FieldBounds")
        .setting("margin", &FieldBounds::margin)
        .setting("depth", &FieldBounds::depth)
        .setting("unitTags", &FieldBounds::unitTags)
        .state("haveField", &FieldBounds::haveField)
        .state("removed", &FieldBounds::removed);
}

}  // namespace cs
