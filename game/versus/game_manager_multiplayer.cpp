/*
 * Each side of the battle has its own instance, which claims a castle and flags at start and then
 * tracks both castles every frame. The instances share the connection panel and the ended flag as
 * statics, and both refer to the one result panel. When a castle falls, the host instance calls
 * RpcEndBattle, which hands the result to the instance of the side in play; its endBattle fills in
 * the panel and sets the flag. From then on the first instance found fades the panel in and stops
 * time.
 */
#include "game/versus/game_manager_multiplayer.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/view/camera.h"
#include "engine/view/mesh.h"
#include "engine/ui/widgets.h"
#include "game/levels/side_colours.h"
#include "game/battle/castle.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/versus_link.h"
#include "game/versus/versus_side.h"
#include "game/shared/sounds.h"

namespace cs {

namespace {
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kDefeatColor{0.9f, 0.2f, 0.2f, 0.95f};
constexpr Color kVictoryColor{0, 0.7f, 0.8f, 0.95f};
constexpr const char* kPlayer1Castle = "Player 1 castle";
constexpr const char* kPlayer2Castle = "Player 2 castle";

// Null for an empty reference as well as for a missing component, so the label and bar helpers
// simply do nothing when a HUD part is absent.
template <class T>
T* component_on(const ObjectRef& r) {
    SceneObject* o = r.get();
    return o ? o->get_component<T>() : nullptr;
}

// Zero belongs to neither half, so a flag exactly on the centre line keeps its colour.
bool same_half(float a, float b) { return (a < 0 && b < 0) || (a > 0 && b > 0); }

// A child carries a camera when it or something below it does: the camera rig.
bool carries_camera(const SceneObject& o) { return o.get_component_in_children<CameraView>() != nullptr; }

void set_label(const ObjectRef& r, const std::string& text) {
    if (auto* l = component_on<UiLabel>(r)) l->text = text;
}

void set_bar(const ObjectRef& r, float fill, Color color) {
    if (auto* image = component_on<UiImage>(r)) {
        image->set_fill_amount(fill);
        image->color = color;
    }
}

// A starting strength of 0 gives an empty bar instead of a division by zero.
float share(float strength, float start) { return start > 0 ? strength / start : 0; }
}  // namespace

ObjectRef GameManagerMultiplayer::connectionPanel;
bool GameManagerMultiplayer::battleEnded = false;

CharacterManagerMultiplayer* GameManagerMultiplayer::command() const {
    return object().get_component<CharacterManagerMultiplayer>();
}

bool GameManagerMultiplayer::host() const {
    const CharacterManagerMultiplayer* cm = command();
    return cm && cm->host;
}

void GameManagerMultiplayer::claim(const std::string& castle_tag, bool red) {
    // Only direct children are tagged. The camera rig keeps its own tag so that it is not found
    // among the castle pieces.
    for (SceneObject* c : object().children())
        if (!carries_camera(*c)) c->set_tag(castle_tag);
    const float x = object().position().x;
    for (const ObjectRef& f : world().find_all_with_tag("Flag")) {
        if (!same_half(f->position().x, x)) continue;
        if (auto* cloth = f->get_component_in_children<MeshShape>())
            cloth->color = SideColours::shade(world(), red ? kRed : kBlue);
    }
}

void GameManagerMultiplayer::start() {
    const float x = object().position().x;
    // The side at negative x is turned half a circle about the vertical axis, so the two sides are
    // oriented opposite ways.
    object().set_local_rotation(x < 0 ? Quat::euler(0, 180, 0) : Quat::identity());

    // A side that started earlier has already put this tag on its children, so finding it means
    // this one is second. The lookup must come before claim(), which may set that very tag.
    bool second = world().find_with_tag(kPlayer1Castle).exists();
    claim(second ? kPlayer2Castle : kPlayer1Castle, !second);
    // The host flag should be true exactly for Player 1. A mismatch is only logged: tags and flag
    // colours then follow the start order, while the strength display and the result follow the
    // host flag.
    if (command() && command()->host == second)
        Log::errorf("GameManagerMultiplayer: the side at x = {} claimed Player {} but its army command's host flag "
                    "says Player {}",
                    x, second ? 2 : 1, command()->host ? 1 : 2);

    ObjectRef hud = command() ? command()->hud : ObjectRef();
    leftCastleStrengthText = find_side_part(world(), hud, "Left castle strength text");
    rightCastleStrengthText = find_side_part(world(), hud, "Right castle strength text");
    leftCastleStrengthBar = find_side_part(world(), hud, "Left castle strength bar");
    rightCastleStrengthBar = find_side_part(world(), hud, "Right castle strength bar");
    connectionPanel = find_including_hidden(world(), "Connection");
    if (!connectionPanel) Log::error("GameManagerMultiplayer: no scene object \"Connection\"");
    // Both sides refer to the one result panel, which the first of them hides.
    battleResultPanel = find_including_hidden(world(), "Battle result");
    if (SceneObject* panel = battleResultPanel.get()) {
        // A missing part yields an empty reference, which set_label ignores, so the rest of the
        // panel still works.
        auto below = [panel](const char* name) {
            SceneObject* f = find_at_or_below(*panel, name);
            return f ? f->ref() : ObjectRef();
        };
        battleResultTitle = below("result title");
        battleResultDuration = below("duration");
        battleResultKilledEnemies = below("killed enemies");
        battleResultKilledAllies = below("killed allies");
        panel->set_active(false);
    } else {
        Log::error("GameManagerMultiplayer: no scene object \"Battle result\"");
    }
    if (auto* p = component_on<UiPanel>(connectionPanel)) alpha = p->alpha;
    // Kept because fading runs alpha down to zero or below, and waitForSides() needs the original
    // value to show the panel again.
    panelAlphaStart_ = alpha;
    // A static survives a scene load. Without this reset a reloaded battle would begin as ended,
    // and its end would not be detected.
    battleEnded = false;
    GetCastleStrength();
    player1CastleStrengthStart = player1CastleStrength;
    player2CastleStrengthStart = player1CastleStrength;
}

// The castles are found by the tags that claim() sets, so a side has to be claimed before its
// strength can be read.
void GameManagerMultiplayer::GetCastleStrength() {
    player1CastleStrength = castle_strength(world(), kPlayer1Castle);
    player2CastleStrength = castle_strength(world(), kPlayer2Castle);
}

// The reader's own castle is on the left whichever player it is; own_red decides which colour goes
// with it.
void GameManagerMultiplayer::show_strengths(float own, float other, float own_start, float other_start, bool own_red) {
    set_label(leftCastleStrengthText, strength_text(own));
    set_label(rightCastleStrengthText, strength_text(other));
    const World& w = world();
    set_bar(rightCastleStrengthBar, share(other, other_start), SideColours::shade(w, own_red ? kBlue : kRed));
    set_bar(leftCastleStrengthBar, share(own, own_start), SideColours::shade(w, own_red ? kRed : kBlue));
}

void GameManagerMultiplayer::update() {
    const float dt = delta_time();
    // Between two games a side is there only while its game is connected.
    VersusLink* link = VersusLink::active;
    if (world().find_all<GameManagerMultiplayer>().size() == 2 && (!link || link->both_sides_present())) {
        // Stops counting at the end, so the duration stays that of the battle and leaves out the
        // result panel's fade.
        if (!battleEnded) battleDuration += dt;
        SceneObject* panel = connectionPanel.get();
        if (!panel && !started_battle_) {
            // No connection panel to fade: the battle starts at once (even after a restart from
            // a stopped battle).
            world().set_time_scale(1);
            started_battle_ = true;
        }
        // Both instances fade the one panel, each with its own alpha. Testing `fading` as well
        // lets the second finish and clear its flag after the first has hidden the panel.
        if (panel && (panel->active_self() || fading)) {
            if (!fading) {
                // Done once, as the fade begins, to undo the zero scale set while a side was
                // missing.
                world().set_time_scale(1);
                fading = true;
            }
            if (alpha > 0) {
                // At fadespeed 0.5 an alpha of 1 takes two seconds. The last step may go below
                // zero, and the panel is hidden on the next update.
                alpha -= dt * fadespeed;
                if (auto* p = panel->get_component<UiPanel>()) p->alpha = alpha;
            } else {
                fading = false;
                panel->set_active(false);
            }
        }
        GetCastleStrength();
        const CharacterManagerMultiplayer* cm = command();
        // host() is false without an army command, so cm is not null inside this branch.
        if (host()) {
            show_strengths(player1CastleStrength, player2CastleStrength, player1CastleStrengthStart,
                           player2CastleStrengthStart, true);
            // A game that only shows the battle leaves its end to the host's word.
            if (!battleEnded && !(link && link->remote()) && (player1CastleStrength <= 0 || player2CastleStrength <= 0))
                RpcEndBattle(player1CastleStrength, player2CastleStrength, battleDuration, cm->player1kills,
                             cm->player2kills);
        } else {
            // The arguments are swapped because this side is Player 2: its own castle comes first
            // and is blue.
            show_strengths(player2CastleStrength, player1CastleStrength, player2CastleStrengthStart,
                           player1CastleStrengthStart, false);
        }
    } else {
        world().set_time_scale(0);  // the battle waits for both sides
    }

    // One side fades the shared result panel in, so it takes 1 / fadespeed seconds.
    if (battleEnded && world().find_first<GameManagerMultiplayer>() == this) {
        // Time stops only once alpha has reached 1, so the battle runs on behind the panel during
        // the fade. Without a panel it stops at once.
        auto* p = component_on<UiPanel>(battleResultPanel);
        if (p && p->alpha < 1) p->alpha += dt * fadespeed;
        else if (world().time_scale() != 0) world().set_time_scale(0);
    }
}

void GameManagerMultiplayer::RpcEndBattle(float player1Castle, float player2Castle, float duration, int player1kills,
                                          int player2kills) {
    // The side whose camera is in use reads the result from its own point of view.
    if (VersusLink* link = VersusLink::active; link && !link->remote())
        link->battle_ended(player1Castle, player2Castle, duration, player1kills, player2kills);
    // If no side is in play, or it lacks this component, the calling instance shows the result
    // itself.
    GameManagerMultiplayer* reader = nullptr;
    if (SceneObject* side = side_in_play(world())) reader = side->get_component<GameManagerMultiplayer>();
    if (!reader) reader = this;
    reader->endBattle(player1Castle, player2Castle, duration, player1kills, player2kills);
}

void GameManagerMultiplayer::endBattle(float player1Castle, float player2Castle, float duration, int player1kills,
                                       int player2kills) {
    const bool h = host();
    SceneObject* panel = battleResultPanel.get();
    // The panel starts out fully transparent, and update() raises its alpha from here.
    if (auto* p = component_on<UiPanel>(battleResultPanel)) p->alpha = 0;
    auto* image = component_on<UiImage>(battleResultPanel);
    // Defeat is tested first, so if both castles have fallen either side reads DEFEAT. With
    // castles at 0 and 250 the host reads DEFEAT and the other side VICTORY. If neither has
    // fallen, the title stays as it was.
    if ((h && player1Castle <= 0) || (!h && player2Castle <= 0)) {
        set_label(battleResultTitle, "DEFEAT");
        world().service<Audio>().play(sounds::kDefeat);
        if (image) image->color = kDefeatColor;
    } else if ((h && player2Castle <= 0) || (!h && player1Castle <= 0)) {
        set_label(battleResultTitle, "VICTORY");
        world().service<Audio>().play(sounds::kVictory);
        if (image) image->color = kVictoryColor;
    }
    // The other player's kills are this side's losses, so the two counts change places for the
    // reader who is not the host.
    set_label(battleResultKilledEnemies, std::to_string(h ? player1kills : player2kills));
    set_label(battleResultKilledAllies, std::to_string(h ? player2kills : player1kills));
    set_label(battleResultDuration, fmt::format("{:.1f}s", duration));
    if (panel) panel->set_active(true);
    // Keeps the host from ending the battle again on the next frame, and starts the fade in
    // update().
    battleEnded = true;
}

void GameManagerMultiplayer::OnStartLocalPlayer() {
    // This instance is already in the count, so two means the other side was there first. Here the
    // order is judged by number, not by castle tag as in start().
    bool second = world().find_all<GameManagerMultiplayer>().size() == 2;
    claim(second ? kPlayer2Castle : kPlayer1Castle, !second);
    if (!second)
        if (CharacterManagerMultiplayer* cm = command()) cm->host = true;
    if (SceneObject* c = cam.get()) c->set_active(true);
}

// Showing the panel is also what lets the battle resume: with a panel in the scene, update() sets
// the time scale back to 1 only when a fade begins, which needs the panel active and `fading`
// cleared.
void GameManagerMultiplayer::waitForSides() {
    fading = false;
    alpha = panelAlphaStart_;
    if (SceneObject* panel = connectionPanel.get()) {
        panel->set_active(true);
        if (auto* p = panel->get_component<UiPanel>()) p->alpha = alpha;
    }
}

void GameManagerMultiplayer::backToMenu() { world().load_scene(world().scene_index()); }

void GameManagerMultiplayer::mainMenu() { world().load_scene(menuScene); }

void GameManagerMultiplayer::summarize(std::vector<std::string>& lines) const {
    if (!host()) return;  // one line for the battle, from the host side
    // The strengths are those of the last GetCastleStrength() call, not read afresh here.
    lines.push_back(fmt::format("two-player battle: castles {} : {}, {:.1f} s{}", strength_text(player1CastleStrength),
                                strength_text(player2CastleStrength), battleDuration, battleEnded ? ", ended" : ""));
}

}  // namespace cs
