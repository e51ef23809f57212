#include "engine/ui/ui_types.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"

namespace cs {

void register_ui_types() {
    auto& r = TypeRegistry::global();
    r.add<UiScreen>("UiScreen")
        .option("referenceSize", &UiScreen::reference_size)
        .option("match", &UiScreen::match)
        .option("order", &UiScreen::order);
    r.add<UiLayout>("UiLayout")
        .option("anchorMin", &UiLayout::anchor_min)
        .option("anchorMax", &UiLayout::anchor_max)
        .option("pivot", &UiLayout::pivot)
        .option("size", &UiLayout::size)
        .option("offset", &UiLayout::offset)
        .state("rect", &UiLayout::rect);
    r.add<UiButton>("UiButton")
        .option("interactable", &UiButton::interactable)
        .option<bool>("raycastTarget", &UiButton::raycast_target)
        .option("normalColor", &UiButton::normal_color)
        .option("pressedColor", &UiButton::pressed_color)
        .option("disabledColor", &UiButton::disabled_color)
        .option("onClick", &UiButton::on_click)
        .option("onPress", &UiButton::on_press)
        .option("onRelease", &UiButton::on_release)
        .state("pressed", &UiButton::pressed)
        .state("clicks", &UiButton::clicks);
    r.add<UiImage>("UiImage")
        .option("sprite", &UiImage::sprite)
        .option("color", &UiImage::color)
        .option("fillAmount", &UiImage::fill_amount)
        .option<bool>("raycastTarget", &UiImage::raycast_target);
    r.add<UiLabel>("UiLabel")
        .option("text", &UiLabel::text)
        .option("fontSize", &UiLabel::font_size)
        .option("color", &UiLabel::color)
        .option("alignment", &UiLabel::alignment)
        .option<bool>("raycastTarget", &UiLabel::raycast_target);
    r.add<UiSlider>("UiSlider")
        .option("minValue", &UiSlider::min_value)
        .option("maxValue", &UiSlider::max_value)
        .option("value", &UiSlider::value)
        .option<bool>("raycastTarget", &UiSlider::raycast_target);
    r.add<UiPanel>("UiPanel").option("alpha", &UiPanel::alpha).option("blocksPointer", &UiPanel::blocks_pointer);
    r.add<UiOutline>("UiOutline").option("color", &UiOutline::color).option("distance", &UiOutline::distance);
}

}  // namespace cs
