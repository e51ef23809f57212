/*
 * Tells the global type registry which interface components exist and which of their members can
 * be reached by name. Each add() starts a type under the name used in data; the calls chained to
 * it tie a key to a member pointer. `option` marks the settings and `state` the values that come
 * about while running.
 */
#include "engine/ui/ui_types.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"

namespace cs {

// The strings are what data is written against: a member can be renamed freely, but changing a
// string breaks data that uses it.
void register_ui_types() {
    auto& r = TypeRegistry::global();
    r.add<UiScreen>("UiScreen")
        .option("referenceSize", &UiScreen::reference_size)
        .option("heightWeight", &UiScreen::height_weight)
        .option("minimumSize", &UiScreen::minimum_size)
        .option("order", &UiScreen::order)
        .option("keepClearOf", &UiScreen::keep_clear_of);
    // `rect` is state because UiEvents::after_gui() writes it from the computed screen rectangle.
    r.add<UiLayout>("UiLayout")
        .option("anchorLow", &UiLayout::anchor_low)
        .option("anchorHigh", &UiLayout::anchor_high)
        .option("pivot", &UiLayout::pivot)
        .option("size", &UiLayout::size)
        .option("offset", &UiLayout::offset)
        .option("aspects", &UiLayout::aspects)
        .state("rect", &UiLayout::rect);
    // The three binding lists have short keys: "click", "press" and "release". `pressed` is set
    // and cleared by UiEvents::begin_frame().
    r.add<UiButton>("UiButton")
        .option("clickable", &UiButton::clickable)
        .option<bool>("pointerTarget", &UiButton::pointer_target)
        .option("tintNormal", &UiButton::tint_normal)
        .option("tintPressed", &UiButton::tint_pressed)
        .option("tintDisabled", &UiButton::tint_disabled)
        .option("boxColor", &UiButton::box_color)
        .option("clickSound", &UiButton::click_sound)
        .option("click", &UiButton::click_bindings)
        .option("press", &UiButton::press_bindings)
        .option("release", &UiButton::release_bindings)
        .state("pressed", &UiButton::pressed)
        .state("clicks", &UiButton::clicks);
    // The key is "fill" although the member is fill_amount.
    r.add<UiImage>("UiImage")
        .option("sprite", &UiImage::sprite)
        .option("color", &UiImage::color)
        .option("fill", &UiImage::fill_amount)
        .option<bool>("pointerTarget", &UiImage::pointer_target);
    // The texture is listed as state, unlike the sprite of UiImage, which is an option.
    r.add<UiPicture>("UiPicture")
        .option("color", &UiPicture::color)
        .option<bool>("pointerTarget", &UiPicture::pointer_target)
        .state("texture", &UiPicture::texture);
    r.add<UiLabel>("UiLabel")
        .option("text", &UiLabel::text)
        .option("textSize", &UiLabel::text_size)
        .option("color", &UiLabel::color)
        .option("align", &UiLabel::align)
        .option<bool>("pointerTarget", &UiLabel::pointer_target);
    // The range keys are "min" and "max", for the members minimum and maximum.
    r.add<UiSlider>("UiSlider")
        .option("min", &UiSlider::minimum)
        .option("max", &UiSlider::maximum)
        .option("value", &UiSlider::value)
        .option("backColor", &UiSlider::back_color)
        .option("fillEmpty", &UiSlider::fill_empty)
        .option("fillHalf", &UiSlider::fill_half)
        .option("fillFull", &UiSlider::fill_full)
        .option("barSize", &UiSlider::bar_size)
        .option("barBorder", &UiSlider::bar_border)
        .option<bool>("pointerTarget", &UiSlider::pointer_target);
    // Options point straight at the members, so a text given in data does not pass through
    // set_text(); UiTextField::validate() makes the same checks on length and characters. Its
    // messages use these key names, such as maxLength, so the two should stay in step. The scroll
    // position is not registered.
    r.add<UiTextField>("UiTextField")
        .option("text", &UiTextField::text)
        .option("placeholder", &UiTextField::placeholder)
        .option("maxLength", &UiTextField::max_length)
        .option("allowed", &UiTextField::allowed)
        .option("textSize", &UiTextField::text_size)
        .option("padding", &UiTextField::padding)
        .option("color", &UiTextField::color)
        .option("placeholderColor", &UiTextField::placeholder_color)
        .option("boxColor", &UiTextField::box_color)
        .option("focusColor", &UiTextField::focus_color)
        .option("submit", &UiTextField::submit_bindings)
        .option<bool>("pointerTarget", &UiTextField::pointer_target)
        .state("focused", &UiTextField::focused)
        .state("caret", &UiTextField::caret)
        .state("submits", &UiTextField::submits)
        .state("refused", &UiTextField::refused);
    // Both types have settings only, and no run-time state.
    r.add<UiPanel>("UiPanel").option("alpha", &UiPanel::alpha).option("blocksPointer", &UiPanel::blocks_pointer);
    r.add<UiOutline>("UiOutline").option("color", &UiOutline::color).option("distance", &UiOutline::distance);
}

}  // namespace cs
