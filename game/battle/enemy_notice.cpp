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
    // The kinds on the field change only when the shown enemies or an object's name do; while
    // neither did and no kind left the list, every kind on the field is met already.
    World& w = world();
    if (!enemy_tag_known_) {
        enemy_tag_ = w.tag_id("Enemy");
        enemy_tag_known_ = true;
    }
    Looked now{w.tag_version(enemy_tag_), w.structure_version(), met.size()};
    if (looked_ && now == *looked_) return;
    // A copy: a notice shown on the way changes what is shown.
    for (const ObjectRef& enemy : w.find_all_with_tag("Enemy")) {
        const std::string& type = enemy->name();
        if (met.insert(type).second) start_routine(show(text_for(type)));
    }
    // What the look itself changed is looked at again next frame.
    now.met = met.size();
    looked_ = now;
}

Routine EnemyNotice::show(std::string text) {
    SceneObject* n = notice.get();
    if (!n) co_return;
    if (auto* label = n->get_component<UiLabel>()) label->text = text;
    n->set_active(true);
    if (SceneObject* c = covers.get()) c->set_active(false);
    const int mine = ++shown_;
    co_await wait_real(seconds);
    if (mine != shown_) co_return;
    if (SceneObject* again = notice.get()) again->set_active(false);
    if (SceneObject* c = covers.get()) c->set_active(true);
}

}  // namespace cs
