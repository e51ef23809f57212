/*
 * Announces each kind of enemy the first time it is seen: when the field has changed, update
 * compares the enemies' names with the shared set met and starts show for each new one, which
 * borrows a single label for a while.
 */
#include "game/battle/enemy_notice.h"

#include "engine/core/world.h"
#include "engine/ui/widgets.h"

namespace cs {

std::set<std::string> EnemyNotice::met;

void EnemyNotice::start() {
    if (SceneObject* n = notice.get()) n->set_active(false);
}

std::string EnemyNotice::text_for(const std::string& type) const {
    for (const Introduction& i : introductions)
        if (i.type == type) return prefix + i.text;
    return prefix + type;
}

void EnemyNotice::update() {
    World& w = world();
    const uint32_t tag = w.tag_id("Enemy");
    if (w.tag_version(tag) == looked_tag_ && w.structure_version() == looked_structure_ && met.size() == looked_met_)
        return;
    looked_tag_ = w.tag_version(tag);
    looked_structure_ = w.structure_version();
    for (const ObjectRef& enemy : w.find_all_with_tag("Enemy")) {
        const std::string& type = enemy->name();
        // insert reports true only for a name not yet in met, so ten units of one new kind start
        // one notice.
        if (met.insert(type).second) start_routine(show(text_for(type)));
    }
    looked_met_ = met.size();
}

Routine EnemyNotice::show(std::string text) {
    SceneObject* n = notice.get();
    if (!n) co_return;
    if (auto* label = n->get_component<UiLabel>()) label->text = text;
    n->set_active(true);
    if (SceneObject* c = covers.get()) c->set_active(false);
    const int mine = ++shown_;
    co_await wait_real(seconds);
    // A newer notice has taken over the label: if a second starts during the first one's wait, the
    // first wakes with mine 1 against shown_ 2 and leaves the hiding to the second.
    if (mine != shown_) co_return;
    if (SceneObject* again = notice.get()) again->set_active(false);
    if (SceneObject* c = covers.get()) c->set_active(true);
}

}  // namespace cs
