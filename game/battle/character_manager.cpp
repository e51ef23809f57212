#include "game/battle/character_manager.h"

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/ui/widgets.h"

namespace cs {

namespace {
constexpr double kGoldNoticeSeconds = 0.7;
}

Ref<CharacterManager> CharacterManager::Instance;
Notification CharacterManager::OnInstance;
bool CharacterManager::selectionMode = false;
ObjectRef CharacterManager::target;
Vec3 CharacterManager::clickedPos;

void CharacterManager::awake() {
    characterParent = world().create("Characters")->ref();
    target = world().find("target");
    if (SceneObject* t = target.get()) t->set_active(false);
    Instance = Ref<CharacterManager>(object_ref(), this);
}

void CharacterManager::start() {
    gold = startGold;
    addedGoldText = world().find("added gold text");
    if (SceneObject* t = addedGoldText.get()) t->set_active(false);
    OnInstance.raise();
}

void CharacterManager::AddGold(int qty) {
    gold += qty;
    goldEarned += qty;
    if (SceneObject* t = addedGoldText.get())
        if (auto* label = t->get_component_in_children<UiLabel>()) label->text = fmt::format("+{}", qty);
    start_routine(AddedGoldText(qty));
}

Routine CharacterManager::AddedGoldText(int) {
    if (SceneObject* t = addedGoldText.get()) t->set_active(true);
    co_await wait(kGoldNoticeSeconds);
    if (SceneObject* t = addedGoldText.get()) t->set_active(false);
}

void CharacterManager::summarize(std::vector<std::string>& lines) const {
    lines.push_back(fmt::format("gold: {} (earned {})", gold, goldEarned));
}

}  // namespace cs
