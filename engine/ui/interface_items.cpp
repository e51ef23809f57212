#include "engine/ui/interface_items.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace cs {

namespace {

void collect(SceneObject& o, std::vector<SceneObject*>& out) {
    if (!o.shown()) return;
    if (o.get_component<UiWidget>()) out.push_back(&o);
    for (SceneObject* c : o.children()) collect(*c, out);
}

// One object's widgets: the outline's frame, the image (or the picture, or a button's plain
// box), the slider, then the text.
void describe_object(const SceneObject& o, ScreenItems& out) {
    auto* layout = o.get_component<UiLayout>();
    if (!layout || o.get_component<UiScreen>()) return;
    auto* button = o.get_component<UiButton>();
    WidgetLook look{layout->screen_rect(), ui_alpha(o), ui_scale(o), button ? button->tint() : Color::white()};
    auto* outline = o.get_component<UiOutline>();
    auto* image = o.get_component<UiImage>();
    auto* label = o.get_component<UiLabel>();
    auto* slider = o.get_component<UiSlider>();
    auto* picture = o.get_component<UiPicture>();
    bool outlined = outline && outline->enabled();
    bool shows_picture = picture && picture->enabled();
    bool shows_box = (image && image->enabled()) || shows_picture || (button && !image) || (slider && slider->enabled());
    if (outlined && shows_box) outline->describe(look, out);
    if (image && image->enabled())
        image->describe(look, out);
    else if (shows_picture)
        picture->describe(look, out);
    else if (button && !image)
        button->describe(look, out);
    if (slider && slider->enabled()) slider->describe(look, out);
    if (label && label->enabled()) label->describe(look, outlined && !shows_box ? outline : nullptr, out);
}

}  // namespace

std::vector<SceneObject*> interface_order(const World& world) {
    // Root objects by their screen's order (0 without a screen), then creation order; a
    // switched-off screen hides its whole tree.
    std::vector<SceneObject*> roots;
    for (SceneObject* o : world.objects()) {
        if (o->parent() || !o->shown()) continue;
        auto* screen = o->get_component<UiScreen>();
        if (screen && !screen->enabled()) continue;
        roots.push_back(o);
    }
    auto order = [](const SceneObject* o) {
        auto* screen = o->get_component<UiScreen>();
        return screen ? screen->order : 0;
    };
    std::stable_sort(roots.begin(), roots.end(), [&](SceneObject* a, SceneObject* b) { return order(a) < order(b); });
    std::vector<SceneObject*> out;
    for (SceneObject* r : roots) collect(*r, out);
    return out;
}

void describe_interface(const World& world, float pixel_density, ScreenItems& out) {
    float d = pixel_density > 0 ? pixel_density : 1;
    for (SceneObject* o : interface_order(world)) describe_object(*o, out);
    if (const Gui* gui = world.find_service<Gui>()) gui->describe(world.screen_size().y, d, out);
    if (const Input* in = world.find_service<Input>(); in && !in->cursor().image.empty()) {
        // A drawn pointer in place of the system arrow: a ringed dot at the hot spot.
        Vec2 p = in->pointer_position() - Vec2{in->cursor().hot_spot.x, -in->cursor().hot_spot.y} * d;
        float s = 22 * d;
        Rect r{p.x - s * 0.5f, p.y - s * 0.5f, s, s};
        out.frame(r, 3 * d, {0.05f, 0.05f, 0.05f, 0.9f});
        out.quad({r.x + 3 * d, r.y + 3 * d, s - 6 * d, s - 6 * d}, {1, 0.85f, 0.2f, 0.35f});
        out.quad({p.x - 2 * d, p.y - 2 * d, 4 * d, 4 * d}, {1, 1, 1, 1});
    }
}

}  // namespace cs
