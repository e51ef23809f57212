/*
 * Shows the saved settings on a panel and applies each press at once. The stored values are read
 * anew whenever the panel opens; a press alters one field of settings and then goes through
 * changed(), which saves, applies the volumes and side colours, and rewrites the labels.
 */
#include "game/levels/settings_screen.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/levels/side_colours.h"

namespace cs {

namespace {
void set_text(World& w, const char* name, const std::string& text) {
    // Every object of that name is updated; one without a label is passed over.
    for (SceneObject* o : w.objects())
        if (o->name() == name)
            if (auto* l = o->get_component<UiLabel>()) l->text = text;
}
}  // namespace

void SettingsScreen::start() {
    settings = Settings::load();
    if (SceneObject* p = panel.get()) p->set_active(false);
    show_values();
}

void SettingsScreen::Open() {
    settings = Settings::load();
    show_values();
    if (SceneObject* p = panel.get()) p->set_active(true);
}

void SettingsScreen::Close() {
    if (SceneObject* p = panel.get()) p->set_active(false);
}

void SettingsScreen::change_volume(int& volume, int by) {
    // volume refers to a field of settings, so changed() saves the new value. With a step of 10,
    // 95 goes to 100, not 105.
    volume = std::clamp(volume + by, 0, 100);
    changed();
}

void SettingsScreen::toggle(bool& flag) {
    flag = !flag;
    changed();
}

void SettingsScreen::changed() {
    // Mute belongs to the key M, which may have changed it since the screen read the settings.
    settings.mute = world().service<Audio>().muted();
    settings.save();
    settings.apply(world().service<Audio>());
    SideColours::setting_changed(world(), settings.colourBlind);
    show_values();
}

void SettingsScreen::show_values() {
    World& w = world();
    set_text(w, "Music value", std::to_string(settings.musicVolume) + " %");
    set_text(w, "Effects value", std::to_string(settings.effectsVolume) + " %");
    set_text(w, "Speed value", settings.doubleSpeed ? "×2" : "×1");
    set_text(w, "FPS value", settings.showFps ? onText : offText);
    set_text(w, "Colours value", settings.colourBlind ? onText : offText);
    set_text(w, "Pause value", settings.pauseStopsBattle ? onText : offText);
}

}  // namespace cs
