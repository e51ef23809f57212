#include "game/battle/floating_notice.h"

#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"
#include "engine/view/camera.h"

namespace cs {

void FloatingNotice::update() {
    age += world().time().real_delta;  // real time: a notice reads the same at any game speed
    auto* layout = object().get_component<UiLayout>();
    auto* label = object().get_component<UiLabel>();
    const CameraView* cam = CameraView::main(world());
    if (age >= seconds || !layout || !label || !cam) {
        world().destroy(&object());
        return;
    }
    Vec3 s = cam->world_to_screen(point + Vec3{0, lift, 0});
    const float k = ui_scale(object());
    const float t = seconds > 0 ? age / seconds : 1;
    // Anchored at the bottom left of the screen: the offset is the screen point in reference pixels.
    layout->offset = {s.x / k, s.y / k + rise * t};
    label->color.a = s.z > 0 ? 1 - t * t : 0;  // behind the camera it does not show
}

void FloatingNotice::show(World& world, const SceneObject& notice, const std::string& canvas, Vec3 point,
                          const std::string& text) {
    ObjectRef parent = world.find(canvas);
    if (!parent) return;
    SceneObject* o = world.spawn(notice, {}, Quat::identity());
    if (!o) return;
    o->set_parent(parent.get(), false);
    if (auto* n = o->get_component<FloatingNotice>()) n->point = point;
    if (auto* l = o->get_component<UiLabel>()) l->text = text;
    if (auto* n = o->get_component<FloatingNotice>()) n->update();  // placed before its first frame is drawn
}

}  // namespace cs
