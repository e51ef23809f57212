#pragma once
// Registers the interface component types: UiScreen, UiLayout, UiButton, UiImage, UiLabel,
// UiSlider, UiTextField, UiPanel, UiOutline.

namespace cs {
void register_ui_types();
}
