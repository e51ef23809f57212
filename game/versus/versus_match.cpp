/*
 * Decides who controls each side and moves the device between two people. start() turns the static
 * menu choice into the againstComputer and overNetwork flags, shows one side and sets up the
 * computer players. From then on update() serves only the two-person game, where swapSides()
 * changes the visible side and freezes time, and beginTurn() restores it. The handingOver flag
 * links those two: it is set only when a hand-over panel exists.
 */
#include "game/versus/versus_match.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/computer_opponent.h"
#include "game/versus/game_manager_multiplayer.h"
#include "game/versus/versus_pause.h"
#include "game/versus/versus_side.h"

namespace cs {

std::string VersusMatch::opponent;
std::string VersusMatch::strength;

namespace {
// Switches a side's camera and interface together. The interface is reached through the army
// command on the same object, so a side without one changes only its camera.
void show_side(GameManagerMultiplayer& side, bool on) {
    if (SceneObject* c = side.cam.get()) c->set_active(on);
    if (auto* cm = side.object().get_component<CharacterManagerMultiplayer>())
        if (SceneObject* h = cm->hud.get()) h->set_active(on);
}
}  // namespace

void VersusMatch::start() {
    overNetwork = opponent == "network";
    if (opponent == "computer") againstComputer = true;
    else if (opponent == "friend" || overNetwork) againstComputer = false;
    else {
        // An empty choice is normal, as when the scene is started without the menu, and is not
        // logged.
        if (!opponent.empty()) Log::errorf("VersusMatch: unknown opponent \"{}\"; the scene's choice holds", opponent);
        againstComputer = computerOpponent;
    }
    // Taken before the loop, because show_side() switches the cameras that tell which side is in
    // play.
    SceneObject* in_play = side_in_play(world());
    for (GameManagerMultiplayer* side : world().find_all<GameManagerMultiplayer>()) {
        bool playing = &side->object() == in_play;
        show_side(*side, playing);
        // Against the computer, only the side not in play gets its ComputerOpponent enabled; with
        // a friend or over the network both sides have it disabled.
        if (auto* ai = side->object().get_component<ComputerOpponent>()) ai->set_enabled(againstComputer && !playing);
    }
    // Between two games each plays its own side on its own screen: no hand-over.
    if (ObjectRef swap = find_including_hidden(world(), "Swap side button"))
        swap->set_active(!againstComputer && !overNetwork);
    if (SceneObject* p = handOverPanel.get()) p->set_active(false);
    handingOver = false;
}

void VersusMatch::update() {
    if (againstComputer || overNetwork) return;
    const Input& in = world().service<Input>();
    if (handingOver) {
        if (!beginKey.empty() && in.key_pressed(beginKey)) beginTurn();
        // Returning here keeps the swap key from acting during a hand-over. If both keys are the
        // same, one press begins the turn without swapping again in the same update.
        return;
    }
    if (!swapKey.empty() && in.key_pressed(swapKey)) swapSides();
}

void VersusMatch::beginTurn() {
    // A stray call outside a hand-over would otherwise set the time scale to an old resumeScale.
    if (!handingOver) return;
    handingOver = false;
    if (SceneObject* p = handOverPanel.get()) p->set_active(false);
    world().set_time_scale(resumeScale);
}

void VersusMatch::swapSides() {
    // Swapping again during a hand-over would save the frozen scale 0 as resumeScale, and the
    // battle would never run on.
    if (againstComputer || overNetwork || handingOver || GameManagerMultiplayer::battleEnded) return;
    if (versus_interrupted(world())) return;  // not from under the pause panel
    SceneObject* current = side_in_play(world());
    std::vector<GameManagerMultiplayer*> sides = world().find_all<GameManagerMultiplayer>();
    GameManagerMultiplayer* next = nullptr;
    // With two sides this finds the one that is not current.
    for (GameManagerMultiplayer* s : sides)
        if (&s->object() != current) next = s;
    if (!next) return;
    if (current) {
        if (auto* cm = current->get_component<CharacterManagerMultiplayer>()) {
            // The leaving player's modes end with their turn: no box, no aim, no selection.
            cm->release_local_input();
            if (CharacterManagerMultiplayer::selectionMode) cm->selectCharacters();
        }
        if (auto* gm = current->get_component<GameManagerMultiplayer>()) show_side(*gm, false);
    }
    show_side(*next, true);
    ++swaps;
    // The field stays hidden until the next player is ready; the battle waits meanwhile.
    if (SceneObject* p = handOverPanel.get()) {
        const auto* cm = next->object().get_component<CharacterManagerMultiplayer>();
        // The host's side is Player 1 and the other Player 2; a side without an army command is
        // called Player 1.
        if (SceneObject* t = handOverText.get())
            if (auto* l = t->get_component<UiLabel>()) l->text = fmt::format("Player {} — tap to begin", cm && !cm->host ? 2 : 1);
        p->set_active(true);
        handingOver = true;
        // Saved before the freeze: a battle at scale 1 goes to 0 here and back to 1 in
        // beginTurn().
        resumeScale = world().time_scale();
        world().set_time_scale(0);
    }
}

}  // namespace cs
