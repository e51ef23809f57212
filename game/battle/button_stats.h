#pragma once
// Shows a button's child "Stats" while the pointer hovers over the button; a press hides it.

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "engine/ui/ui_events.h"

namespace cs {

class buttonStats : public Behaviour, public PointerHandler {
public:
    ObjectRef stats;  // the own child "Stats"

    void start() override;
    void on_pointer_enter() override;
    void on_pointer_exit() override;
    void on_pointer_down() override;

private:
    void show(bool on);
};

}  // namespace cs
