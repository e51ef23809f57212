#include "game/shared/field_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/battle/arrow.h"

namespace cs {

bool outside_field(const FieldExtent& f, float margin, float depth, Vec3 p) {
    return p.y < f.top - depth || p.x < f.minX - margin || p.x > f.maxX + margin || p.z < f.minZ - margin ||
           p.z > f.maxZ + margin;
}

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
    if (!units_may_have_left()) return;
    World& w = world();
    looked_ = {};
    looked_.tags = unitTags;
    looked_.margin = margin;
    looked_.depth = depth;
    // The limits as outside_field works them out; how far the nearest unit stands within them.
    const float low_y = field_.top - depth, min_x = field_.minX - margin, max_x = field_.maxX + margin;
    const float min_z = field_.minZ - margin, max_z = field_.maxZ + margin;
    double inside = std::numeric_limits<double>::infinity();
    // The tag's kept list, read in place: units leave the field seldom, so those outside are
    // gathered first and taken out after the pass.
    std::vector<SceneObject*> outside;  // allocates only once one is outside
    for (const std::string& tag : unitTags) {
        const uint32_t id = w.tag_id(tag);
        looked_.ids.push_back(id);
        looked_.marks.push_back(w.travel_mark(id));
        outside.clear();
        for (SceneObject* u : w.shown_with_tag(id)) {
            const Vec3 p = u->position();
            if (outside_field(field_, margin, depth, p)) {
                outside.push_back(u);
                continue;
            }
            const double c = std::min({static_cast<double>(p.y) - low_y, static_cast<double>(p.x) - min_x,
                                       max_x - static_cast<double>(p.x), static_cast<double>(p.z) - min_z,
                                       max_z - static_cast<double>(p.z)});
            inside = std::isnan(c) ? -std::numeric_limits<double>::infinity() : std::min(inside, c);
        }
        for (SceneObject* u : outside) take_out(*u, "a unit");
    }
    looked_.inside = inside;
    looked_.valid = true;
}

// None can have left while each tag's units went less far since the last look than the nearest
// one then stood within the field (with room for the rounding of float distances), and the
// field's settings stayed.
bool FieldBounds::units_may_have_left() const {
    if (!looked_.valid || looked_.tags != unitTags || looked_.margin != margin || looked_.depth != depth) return true;
    if (!(looked_.inside > 0)) return true;
    const double room = looked_.inside - (1e-3 + 1e-5 * looked_.inside);
    for (size_t i = 0; i < looked_.ids.size(); ++i)
        if (!(world().travel_since(looked_.ids[i], looked_.marks[i]) < room)) return true;
    return false;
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
