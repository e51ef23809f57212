#include "engine/ui/interface_items.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"

namespace cs {

namespace {

// The shown objects with a widget at and below `top`, depth first in child order.
void collect(SceneObject& top, std::vector<SceneObject*>& out) {
    std::vector<SceneObject*> stack{&top};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->shown()) continue;
        if (o->get_component<UiWidget>()) out.push_back(o);
        stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
    }
}

// One object's widgets: the outline's frame, the image (or the picture, or a button's plain
// box), the slider, a text field, then the text.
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
    if (auto* field = o.get_component<UiTextField>(); field && field->enabled()) field->describe(look, out);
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

namespace {
constexpr float kCursorSize = 32;  // points; the cursor images are drawn at this size
}  // namespace

bool cursor_image_shown(const World& world) {
    const Input* in = world.find_service<Input>();
    if (!in || in->cursor().image.empty()) return false;
    const UiEvents* ui = world.find_service<UiEvents>();
    const SceneObject* over = ui ? ui->target_at(in->pointer_position()) : nullptr;
    return !(over && over->get_component<UiButton>());
}

void describe_interface(const World& world, float pixel_density, ScreenItems& out) {
    float d = pixel_density > 0 ? pixel_density : 1;
    for (SceneObject* o : interface_order(world)) describe_object(*o, out);
    if (const Gui* gui = world.find_service<Gui>()) gui->describe(world.screen_size().y, d, out);
    if (const Input* in = world.find_service<Input>(); in && cursor_image_shown(world)) {
        // The cursor image in place of the system arrow, its hot spot (image pixels from the top
        // left) on the pointer.
        const CursorImage& c = in->cursor();
        const float s = kCursorSize * d;
        Vec2 p = in->pointer_position();
        out.image({p.x - c.hot_spot.x * d, p.y + c.hot_spot.y * d - s, s, s}, {1, 1, 1, 1}, c.image, 1);
    }
}

}  // namespace cs
