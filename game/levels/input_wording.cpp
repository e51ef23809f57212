/*
 * Chooses the label's text from the input service on each call; an object without a UiLabel is
 * left alone.
 */
#include "game/levels/input_wording.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"

namespace cs {

void InputWording::apply() {
    if (auto* label = object().get_component<UiLabel>())
        label->text = world().service<Input>().touch_in_use() ? touchText : mouseText;
}

}  // namespace cs
