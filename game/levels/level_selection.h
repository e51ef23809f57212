#pragma once
// The level selection: one button per level (locked ones disabled, with their "lock" shown), the
// chosen level's description, play (a fade, then the loading screen) and back to the main menu.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/field_traits.h"
#include "engine/core/object_ref.h"

namespace cs {

class UiButton;
class UiLabel;

class LevelSelection : public Behaviour {
public:
    // The description of one level.
    struct Detail {
        std::string Description;
        static void describe(RecordFields<Detail>& f) { f.field("Description", &Detail::Description); }
    };

    // ---- settings ----
    std::vector<Ref<UiButton>> levels;  // in level order: index 0 is level 1
    Ref<UiLabel> DescriptionText;
    ObjectRef MyFader;
    std::vector<Detail> details;

    void start() override;

    // Saves the chosen level (1-based here, 0-based in saved progress) and shows its description.
    void SelectLevel(int level);
    void Play();
    void LoadGame();
    void Back();
};

}  // namespace cs
