#include "game/levels/level_selection.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/levels/fader.h"
#include "game/levels/level_stars.h"
#include "game/levels/preferences.h"
#include "game/levels/scene_names.h"

namespace cs {

namespace {
constexpr float kFadeSeconds = 2.0f;
}  // namespace

void LevelSelection::start() {
    world().set_time_scale(1);
    SelectLevel(1);
    const int stored = Preferences::Instance().LevelUnlock();
    Log::info("Unlock= " + std::to_string(stored));
    // The first level is always open, even after a damaged save.
    const int unlocked = std::max(1, stored);
    for (size_t i = 0; i < levels.size(); ++i) {
        UiButton* button = levels[i].get();
        if (!button) continue;
        const bool locked = static_cast<long long>(i) >= unlocked;
        button->clickable = !locked;
        // The lock is looked up among the children, shown or not.
        if (SceneObject* lock = button->object().child("lock")) lock->set_active(locked);
        // A won level shows its best stars.
        if (SceneObject* stars = button->object().child("Stars")) {
            const int best = best_stars(static_cast<int>(i));
            stars->set_active(best > 0 && !locked);
            if (auto* image = stars->get_component<UiImage>()) image->sprite = stars_sprite(best);
        }
    }
}

void LevelSelection::SelectLevel(int level) {
    Preferences::Instance().Level(level == std::numeric_limits<int>::min() ? level : level - 1);
    // A level without a description shows none rather than reading past the list.
    const bool known = level >= 1 && static_cast<size_t>(level) <= details.size();
    if (!known) Log::infof("LevelSelection: no description for level {}", level);
    if (UiLabel* text = DescriptionText.get()) text->text = known ? details[static_cast<size_t>(level - 1)].Description : "";
}

void LevelSelection::Play() {
    if (SceneObject* f = MyFader.get())
        if (auto* fader = f->get_component<Fader>()) fader->FadeIn();
    invoke("LoadGame", kFadeSeconds);
}

void LevelSelection::LoadGame() { world().load_scene(kLoadingScene); }

void LevelSelection::Back() { world().load_scene(kMainMenuScene); }

}  // namespace cs
