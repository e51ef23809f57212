#pragma once
// The interface's event system: which widget is under the pointer, which element is selected,
// and pointer notifications to the behaviours on a widget's object.
//
// Widgets are drawn root by root (UiScreen order, then creation order), each tree depth first:
// a parent before its children, earlier siblings before later ones. The pointer finds the
// topmost shown widget under it, the last drawn. Its event target is the nearest object, from
// the widget's own up through its parents, that carries a button or a PointerHandler; enter,
// exit, press, release and click go to that object. A click is a press and a release over the
// same target; a button takes it only while clickable. The element last pressed that is an
// clickable button becomes the selected element.
//
// Each frame, right after the input service took its events (begin_frame), the pointer's
// primary button is processed in this order: enter/exit, press, release, click.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object_ref.h"
#include "engine/core/world.h"

namespace cs {

// Behaviours (and other components) on a widget's object may inherit this to hear the pointer.
class UiScreen;

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void on_pointer_enter() {}
    virtual void on_pointer_exit() {}
    virtual void on_pointer_down() {}
    virtual void on_pointer_up() {}
    virtual void on_pointer_click() {}
};

class UiEvents : public Service {
public:
    explicit UiEvents(World& world);

    // The topmost widget under a screen point, and its event target; nullptr over empty screen.
    // The drawing order is found once a frame (again when an object comes, goes, is shown or
    // hidden), so everyone asking about the pointer shares it.
    SceneObject* widget_at(Vec2 point) const;
    SceneObject* target_at(Vec2 point) const;
    // Whether the pointer is over a shown widget now.
    bool is_pointer_over_ui() const;

    ObjectRef hovered() const { return hovered_; }
    ObjectRef pressed() const { return pressed_; }
    // The selected element: the clickable button last pressed (and so clicked).
    ObjectRef selected() const { return selected_; }
    void set_selected(SceneObject* o) { selected_ = o ? o->ref() : ObjectRef(); }

    // Clicks the shown object of that name (a button, or a widget that hears the pointer such as a
    // text field) the way a player would: a press at its
    // centre through the input service now and a release one frame later. False, with one
    // error line, when there is no such button on the screen.
    bool click_object(const std::string& name);

    void begin_frame() override;
    void after_gui() override;
    void snapshot(Data& out) const override;

private:
    void send(SceneObject* target, void (PointerHandler::*hook)());
    const std::vector<SceneObject*>& draw_order() const;

    struct Kept {
        uint64_t frame = UINT64_MAX, version = 0;
    };
    mutable Kept order_kept_;
    mutable std::vector<SceneObject*> order_;
    // The widgets' places, made again only after a structure change (the paths of child places
    // change only with one); their screens' order and switch are read again each frame.
    struct Placed {
        std::vector<size_t> path;  // child places from the root down
        uint64_t root_serial = 0;
        const UiScreen* screen = nullptr;  // the root's, if it is one
        SceneObject* object = nullptr;
    };
    mutable std::vector<Placed> placed_;
    mutable uint64_t placed_version_ = UINT64_MAX;
    mutable std::vector<std::pair<int, bool>> screens_seen_;  // each place's screen order and switch-off

    World& world_;
    ObjectRef hovered_, pressed_, selected_;
    bool release_pending_ = false;
    Vec2 release_at_;
};

}  // namespace cs
