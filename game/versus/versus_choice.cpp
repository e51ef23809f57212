/*
 * Turns the menu's buttons into the static choices the two-player scene starts from, then loads
 * that scene. The play operations all end in play(), which stores the opponent in VersusMatch; the
 * network ones first set the role in VersusSession. Strength and opponent are static, so they
 * outlive the menu scene, while the panels and colours are redrawn from them on opening. Joining
 * has an extra step, in which the typed address must pass the checks in playJoin() before anything
 * is stored.
 */
#include "game/versus/versus_choice.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network.h"
#include "engine/ui/text_field.h"
#include "engine/ui/widgets.h"
#include "game/levels/settings.h"
#include "game/versus/versus_match.h"
#include "game/versus/versus_session.h"

namespace cs {

void VersusChoice::play(const char* opponent) {
    VersusMatch::opponent = opponent;
    // Drops a role left by an earlier network game. For "network" the role has just been set by
    // playHost() or playJoin() and must stay.
    if (std::string(opponent) != "network") VersusSession::role.clear();
    world().load_scene(versusScene);
}

void VersusChoice::openChoice() {
    if (SceneObject* p = choicePanel.get()) p->set_active(true);
    if (!Network::available())
        for (ObjectRef* choice : {&hostChoice, &joinChoice})
            if (SceneObject* c = choice->get()) c->set_active(false);
    // The strength may have been chosen before this scene was loaded, so the row is coloured
    // afresh.
    mark_strength();
}

void VersusChoice::chooseStrength(const std::string& name) {
    VersusMatch::strength = name;
    mark_strength();
}

// Matches button names against the chosen strength: with "Hard" chosen, the button named "Hard"
// turns yellow and the others white. A strength that matches no name leaves the whole row white.
void VersusChoice::mark_strength() {
    SceneObject* row = strengthRow.get();
    if (!row) return;
    const std::string& chosen = VersusMatch::strength.empty() ? defaultStrength : VersusMatch::strength;
    for (SceneObject* b : row->children())
        if (auto* image = b->get_component<UiImage>())
            image->color = b->name() == chosen ? Color{1, 0.85f, 0.2f, 1} : Color{1, 1, 1, 1};
}

void VersusChoice::closeChoice() {
    // Without this the join panel would keep its active state and show again at the next opening.
    closeJoin();
    if (SceneObject* p = choicePanel.get()) p->set_active(false);
}

void VersusChoice::playComputer() { play("computer"); }
void VersusChoice::playFriend() { play("friend"); }

void VersusChoice::playHost() {
    if (!Network::available()) {
        Log::info("Versus: this build has no network game");
        return;
    }
    VersusSession::role = "host";
    play("network");
}

std::string VersusChoice::offeredAddress() const {
    if (!VersusSession::address.empty()) return VersusSession::address;
    std::string saved = Settings::load().lastJoinAddress;
    return saved.empty() ? joinAddress : saved;
}

void VersusChoice::openJoin() {
    SceneObject* panel = joinPanel.get();
    if (!panel) return;
    panel->set_active(true);
    // Clears a refusal left from an earlier attempt.
    show_message({});
    if (SceneObject* f = addressField.get())
        if (auto* field = f->get_component<UiTextField>()) {
            // An offered address the field does not take (too long for it) leaves the default.
            if (!field->set_text(offeredAddress())) field->set_text(joinAddress);
            field->focus();
        }
}

void VersusChoice::closeJoin() {
    if (SceneObject* p = joinPanel.get()) p->set_active(false);
}

void VersusChoice::show_message(const std::string& text) {
    if (SceneObject* m = joinMessage.get())
        if (auto* l = m->get_component<UiLabel>()) l->text = text;
}

// An empty `why` is the only sign of acceptance, so each check that fails must fill it. The checks
// run in order and the first failure wins.
void VersusChoice::playJoin() {
    std::string text = offeredAddress();
    if (SceneObject* f = addressField.get())
        if (auto* field = f->get_component<UiTextField>()) text = field->text;
    std::string why;
    NetAddress parsed;
    if (!Network::available()) {
        why = "This version has no network game";
    } else if (text.empty()) {
        why = "Type the host's address first, e.g. 192.168.1.20";
    } else if (!parse_net_address(text, 1, parsed, why)) {
        // The parser's reason is read from `why` into the new text before that text replaces it.
        why = fmt::format("\"{}\" is not an address: {}", text, why);
    } else if (!Network::kReachesIpv6 && parsed.host.find(':') != std::string::npos) {
        why = "IPv6 addresses cannot be joined: type the host's IPv4 address";
    }
    if (!why.empty()) {
        Log::infof("Versus: not joining: {}", why);
        show_message(why);
        // A refusal leaves the role and the remembered address as they were.
        return;
    }
    VersusSession::role = "join";
    VersusSession::address = text;
    play("network");
}

}  // namespace cs
