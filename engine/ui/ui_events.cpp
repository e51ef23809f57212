/*
 * Turns the pointer's state into notifications for widgets. draw_order() keeps a sorted list of
 * objects, widget_at() searches it from the top down, and target_at() climbs from the hit to an
 * object that listens. begin_frame() then compares that target with the remembered hovered_ and
 * pressed_ and sends the hooks. Handlers may destroy objects, so targets are held as ObjectRef and
 * looked up again between calls. It relies on Input having taken its events first, and
 * click_object() feeds the same path through Input.
 */
#include "engine/ui/ui_events.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace cs {

namespace {

// Where an object is drawn: its root's screen order, the root's creation order, then the path of
// child places from the root down (a parent before its children, earlier siblings first).
struct DrawPlace {
    int screen_order = 0;
    uint64_t root_serial = 0;
    std::vector<size_t> path;
    bool operator<(const DrawPlace& o) const {
        if (screen_order != o.screen_order) return screen_order < o.screen_order;
        if (root_serial != o.root_serial) return root_serial < o.root_serial;
        // Vectors compare element by element and a prefix is smaller, so {0} < {0, 2} < {1}: a
        // parent, its child, then the parent's next sibling.
        return path < o.path;
    }
};

// The place of `o` without its screen's order and switch, and the screen (nullptr when its root
// has none).
DrawPlace place_of(SceneObject& o, const UiScreen*& screen) {
    DrawPlace p;
    SceneObject* at = &o;
    while (SceneObject* parent = at->parent()) {
        const auto& siblings = parent->children();
        p.path.push_back(static_cast<size_t>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
        at = parent;
    }
    // Places were gathered from the object upwards. The third child of a root's first child
    // collects {2, 0}, which becomes {0, 2}; a root itself has an empty path.
    std::reverse(p.path.begin(), p.path.end());
    screen = at->get_component<UiScreen>();
    p.root_serial = at->serial();
    return p;
}

// Order and switched-off flag. A root without a screen counts as order 0 and not switched off.
std::pair<int, bool> screen_seen(const UiScreen* screen) {
    return {screen ? screen->order : 0, screen && !screen->enabled()};
}

bool has_handler(const SceneObject& o) {
    // The button need not be clickable: a disabled one still takes the pointer, so the press does
    // not pass on to a parent.
    if (auto* b = o.get_component<UiButton>(); b && b->active()) return true;
    for (const auto& c : o.components())
        if (c->as<PointerHandler>() && c->active()) return true;
    return false;
}

// An object that has gone is written as null.
Data serial_or_null(const ObjectRef& r) {
    SceneObject* o = r.get();
    return o ? Data(o->serial()) : Data(nullptr);
}

}  // namespace

UiEvents::UiEvents(World& world) : world_(world) {
    // The input service must take its events before this one reads them.
    world.service<Input>();
}

// The shown objects that can take the pointer (a widget laid out on the screen), in the drawing
// order of interface_order(). Widgets without a layout are never hit, so they are left out.
const std::vector<SceneObject*>& UiEvents::draw_order() const {
    const uint64_t frame = world_.time().frame, version = world_.structure_version();
    // Repeated questions within a frame get the same list unless the structure changes in between.
    if (order_kept_.frame == frame && order_kept_.version == version) return order_;
    order_kept_ = {frame, version};
    bool changed = false;
    if (placed_version_ != version) {
        placed_version_ = version;
        placed_.clear();
        for (UiLayout* layout : world_.find_all<UiLayout>()) {
            SceneObject& o = layout->object();
            if (!o.get_component<UiWidget>()) continue;
            // This looks only at the entry just added, so it drops layouts of one object that
            // find_all lists one after the other.
            if (!placed_.empty() && placed_.back().object == &o) continue;  // two layouts on one object
            const UiScreen* screen = nullptr;
            DrawPlace place = place_of(o, screen);
            placed_.push_back({std::move(place.path), place.root_serial, screen, &o});
        }
        changed = true;
    }
    // Screens' orders and switches are settings that may change without a structure change.
    if (screens_seen_.size() != placed_.size()) {
        screens_seen_.assign(placed_.size(), {});
        changed = true;
    }
    for (size_t i = 0; i < placed_.size(); ++i) {
        const std::pair<int, bool> seen = screen_seen(placed_[i].screen);
        // Comparing with the values last seen lets most of the work be skipped: with no
        // difference, order_ still holds and the sort below is not run.
        if (seen != screens_seen_[i]) {
            screens_seen_[i] = seen;
            changed = true;
        }
    }
    if (!changed) return order_;
    std::vector<std::pair<DrawPlace, SceneObject*>> found;
    for (size_t i = 0; i < placed_.size(); ++i) {
        if (screens_seen_[i].second) continue;  // under a switched-off screen: not on the screen at all
        found.push_back({DrawPlace{screens_seen_[i].first, placed_[i].root_serial, placed_[i].path}, placed_[i].object});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    order_.clear();
    for (auto& f : found) order_.push_back(f.second);
    return order_;
}

SceneObject* UiEvents::widget_at(Vec2 point) const {
    const auto& order = draw_order();
    // The list is in drawing order, so walking it backwards meets the topmost object first.
    // Widgets that are not hit-testable let the pointer through.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        for (const auto& c : (*it)->components())
            if (auto* w = c->as<UiWidget>(); w && w->hit_testable() && w->rect().contains(point)) return *it;
    return nullptr;
}

SceneObject* UiEvents::target_at(Vec2 point) const {
    SceneObject* hit = widget_at(point);
    for (SceneObject* o = hit; o; o = o->parent())
        if (has_handler(*o)) return o;
    // With no listener on the way up, the hit widget itself is the target. It still covers what
    // lies beneath, and send() finds nothing on it to call.
    return hit;
}

bool UiEvents::is_pointer_over_ui() const {
    return widget_at(world_.service<Input>().pointer_position()) != nullptr;
}

// Calls one hook on the target's active components that hear the pointer; a null target is
// ignored. It goes by index because a hook may add to the component list.
void UiEvents::send(SceneObject* target, void (PointerHandler::*hook)()) {
    if (!target) return;
    ObjectRef r = target->ref();
    const auto& cs = target->components();
    for (size_t i = 0; i < cs.size() && r.exists(); ++i)
        if (auto* h = cs[i]->as<PointerHandler>(); h && cs[i]->active()) (h->*hook)();
}

void UiEvents::begin_frame() {
    Input& in = world_.service<Input>();
    SceneObject* target = target_at(in.pointer_position());
    ObjectRef target_ref = target ? target->ref() : ObjectRef();

    if (!(hovered_ == target_ref)) {
        SceneObject* old = hovered_.get();
        // Updated before the hooks run, so that a handler asking hovered() gets the new object.
        hovered_ = target_ref;
        send(old, &PointerHandler::on_pointer_exit);
        if (target_ref) send(target_ref.get(), &PointerHandler::on_pointer_enter);
    }

    if (in.pointer_down(PointerButton::primary)) {
        // Set even when nothing was hit; TextFieldFocus reads the empty value as a press
        // elsewhere. selected_, by contrast, changes only when a clickable button is pressed.
        pressed_ = target_ref;
        if (SceneObject* t = target_ref.get()) {
            if (auto* b = t->get_component<UiButton>(); b && b->is_clickable()) {
                b->pressed = true;
                selected_ = target_ref;
                b->fire_press();
            }
            // fire_press() may have ended the object, hence the second test.
            if (target_ref) send(target_ref.get(), &PointerHandler::on_pointer_down);
        }
    }

    if (in.pointer_up(PointerButton::primary)) {
        ObjectRef was = pressed_;
        pressed_.reset();
        if (SceneObject* p = was.get()) {
            auto* b = p->get_component<UiButton>();
            // Remembers whether the button took the press before the flag is cleared. One disabled
            // while held loses its pressed look but fires neither release nor click.
            bool took = b && b->pressed;
            if (b) b->pressed = false;
            if (b && took && b->is_clickable()) b->fire_release();
            if (was) send(was.get(), &PointerHandler::on_pointer_up);
            // A click: released over the object it was pressed on.
            SceneObject* now = target_at(in.pointer_position());
            if (was && now == was.get()) {
                b = was->get_component<UiButton>();
                if (b && took && b->is_clickable()) b->fire_click();
                if (was) send(was.get(), &PointerHandler::on_pointer_click);
            }
        }
    }

    // Handed to Input at the end of the pass, so that press and release are read in different
    // frames.
    if (release_pending_) {
        release_pending_ = false;
        in.release(PointerButton::primary, release_at_);
    }
}

bool UiEvents::click_object(const std::string& name) {
    ObjectRef r = world_.find(name);
    if (!r) {
        Log::errorf("ui: cannot click \"{}\": no shown object of that name", name);
        return false;
    }
    auto* l = r->get_component<UiLayout>();
    if (!l || (!r->get_component<UiButton>() && !has_handler(*r))) {
        Log::errorf("ui: cannot click \"{}\": it is not a button (or other widget that takes the pointer) on the screen", name);
        return false;
    }
    Vec2 c = l->center();
    // A covered object is only logged. The click goes ahead and lands on whatever is on top, as a
    // player's would, and the result is still true.
    if (SceneObject* t = target_at(c); t != r.get())
        Log::infof("ui: the click on \"{}\" lands on \"{}\", which covers it", name, t ? t->name() : "nothing");
    Input& in = world_.service<Input>();
    in.move_pointer(c);
    in.press(PointerButton::primary, c);
    release_pending_ = true;
    release_at_ = c;
    return true;
}

void UiEvents::after_gui() {
    // Copies each computed rectangle into the layout's `rect`, which the type registry lists as
    // state.
    for (UiLayout* l : world_.find_all<UiLayout>()) l->rect = l->screen_rect();
}

void UiEvents::snapshot(Data& out) const {
    out["ui"] = {{"pointer_over_ui", is_pointer_over_ui()},
                 {"hovered", serial_or_null(hovered_)},
                 {"pressed", serial_or_null(pressed_)},
                 {"selected", serial_or_null(selected_)}};
}

}  // namespace cs
