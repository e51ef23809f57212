/*
 * Runs a two-player battle between two games over the network, one hosting and one joining. The
 * static role picks the branch in start(), and update() then runs the host's or the joining game's
 * half each frame. The host checks and carries out the orders that arrive and sends snapshots of
 * the battle; the joining game takes gold, lives and counters from them at once and moves its
 * puppets a little behind the host's clock. Both halves share player_ (the connection to the other
 * game, 0 when there is none), present_ and away_since_, which drive the wait for a side that has
 * gone.
 */
#include "game/versus/versus_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/animation/animator.h"
#include "engine/input/input.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/picking/screen_ray.h"
#include "engine/platform/application.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/widgets.h"
#include "game/battle/arrow.h"
#include "game/battle/castle.h"
#include "game/levels/settings.h"
#include "game/shared/field_bounds.h"
#include "game/shared/sounds.h"
#include "game/versus/archer_multiplayer.h"
#include "game/versus/character_manager_multiplayer.h"
#include "game/versus/character_multiplayer.h"
#include "game/versus/computer_opponent.h"
#include "game/versus/game_manager_multiplayer.h"
#include "game/versus/mobile_multiplayer.h"
#include "game/versus/versus_side.h"

namespace cs {

namespace vn = versus_net;

// Static, so the values belong to no single session and outlive a scene load. An empty role makes
// start() return early, and the session then stays idle.
std::string VersusSession::role;
std::string VersusSession::address;
// 0 stands for no choice: host_start() then listens on defaultPort.
int VersusSession::port = 0;
bool VersusSession::localComputer = false;
bool VersusSession::quitAfterEnd = false;

namespace {
constexpr float kProbeHeight = 500;  // orders by point look down on the ground from here
constexpr Color kPlayer1Color{1, 0, 0, 1};
constexpr Color kPlayer2Color{0, 0, 1, 1};

const char* unit_tag(int side) { return side == 1 ? "Player 1 unit" : "Player 2 unit"; }
// Gives 0 for a tag that belongs to neither side's units, which unit_died() uses to ignore other
// objects.
int side_of_tag(const std::string& tag) { return tag == "Player 1 unit" ? 1 : tag == "Player 2 unit" ? 2 : 0; }
// Packs the reference into one map key, index in the high 32 bits and generation in the low 32:
// index 3 with generation 2 gives 3 * 2^32 + 2. send_snapshot() takes the key apart the same way,
// so the two must change together.
uint64_t key_of(const SceneObject& o) {
    ObjectRef r = o.ref();
    return (static_cast<uint64_t>(r.index()) << 32) | r.generation();
}

// A copy that only shows: its own logic, walking and simulated body stay off, so it goes where
// the host says and nothing else.
void make_puppet(SceneObject& root) {
    std::vector<SceneObject*> stack{&root};  // depth first, without recursion
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Only behaviours, navigation agents and physics bodies are switched off; components of
        // other kinds keep running, so the copy can still be seen.
        for (const auto& c : o->components())
            if (c->as_behaviour() || dynamic_cast<NavAgent*>(c.get()) || dynamic_cast<PhysicsBody*>(c.get()))
                c->set_enabled(false);
        // The children go on in reverse so that the first child is taken off the stack first.
        stack.insert(stack.end(), o->children().rbegin(), o->children().rend());
    }
}

Vec3 blend(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// Turns the shorter way round. From 350 to 10, d is fmod(-340 + 540, 360) - 180 = 20, so the angle
// goes on through 360; from 10 to 350 it is fmod(880, 360) - 180 = -20. The 540 keeps the value
// given to fmod from going negative as long as b - a is at least -540.
float lerp_angle(float a, float b, float t) {
    float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;
    return a + d * t;
}
}  // namespace

// Returns the first rule that is broken, or an empty string when the settings hold. The tests on
// fractional values are written as !(x > 0) rather than x <= 0, so that a NaN, for which every
// comparison is false, is turned down as well.
std::string VersusSession::validate() const {
    if (!(snapshotRate >= 20)) return "\"snapshotRate\" must be at least 20";
    if (!(joinWaitSeconds > 0) || !(endWaitSeconds >= quitAfterEndSeconds) || !(goodbyeSeconds > 0) ||
        !(quitAfterEndSeconds >= 0))
        return "\"joinWaitSeconds\" and \"goodbyeSeconds\" must be above 0, and \"endWaitSeconds\" at least "
               "\"quitAfterEndSeconds\"";
    if (!(rejoinSeconds > 0) || !(reconnectInterval > 0) || !(helloSeconds > 0) || !(timeoutSeconds > 0))
        return "\"rejoinSeconds\", \"reconnectInterval\", \"helloSeconds\" and \"timeoutSeconds\" must be above 0";
    if (!(commandsPerSecond >= 1)) return "\"commandsPerSecond\" must be at least 1";
    if (maxPacketBytes < 1024) return "\"maxPacketBytes\" must be at least 1024";
    if (maxOrderBytes < 64 || maxOrderBytes > maxPacketBytes) return "\"maxOrderBytes\" must be from 64 to maxPacketBytes";
    if (defaultPort < 1 || defaultPort > 65535) return "\"defaultPort\" must be from 1 to 65535";
    if (!(fieldHalfLength > 0) || !(fieldHalfWidth > 0)) return "the field's half sizes must be above 0";
    return {};
}

Network& VersusSession::net() { return world().service<Network>(); }
// Real time, not game time: the rejoin window, the retries and the timeouts have to go on counting
// while side_gone() holds the time scale at 0.
double VersusSession::now() const { return world().time().real; }

// Tells the sides apart by the host flag of the army command on the same object: set for side 1,
// clear for side 2. Gives null when the scene has no such manager, so callers check the result.
GameManagerMultiplayer* VersusSession::side_manager(int side) const {
    for (GameManagerMultiplayer* gm : world().find_all<GameManagerMultiplayer>()) {
        auto* cm = gm->object().get_component<CharacterManagerMultiplayer>();
        if (cm && cm->host == (side == 1)) return gm;
    }
    return nullptr;
}

CharacterManagerMultiplayer* VersusSession::side_command(int side) const {
    GameManagerMultiplayer* gm = side_manager(side);
    return gm ? gm->object().get_component<CharacterManagerMultiplayer>() : nullptr;
}

// Gives this device one side's view: that side's camera and HUD are switched on and the other's
// off. A computer opponent runs only on the side played here, and only when localComputer asks for
// it; on the other side it is switched off, because that side is played by the other game.
void VersusSession::show_local_side(int side) {
    for (int s : {1, 2}) {
        GameManagerMultiplayer* gm = side_manager(s);
        if (!gm) continue;
        bool mine = s == side;
        if (SceneObject* c = gm->cam.get()) c->set_active(mine);
        auto* cm = gm->object().get_component<CharacterManagerMultiplayer>();
        if (cm)
            if (SceneObject* h = cm->hud.get()) h->set_active(mine);
        if (auto* ai = gm->object().get_component<ComputerOpponent>()) ai->set_enabled(mine && localComputer);
    }
    // The joining game's own side comes in through the start-of-local-player hook.
    if (side == 2)
        if (GameManagerMultiplayer* gm = side_manager(2)) gm->OnStartLocalPlayer();
}

void VersusSession::set_connection_text(const std::string& text) {
    ObjectRef label = find_including_hidden(world(), "Connection text");
    if (SceneObject* o = label.get())
        if (auto* l = o->get_component<UiLabel>()) l->text = text;
}

void VersusSession::start() {
    state = "idle";
    if (role.empty()) return;
    // A castle's place in this list is its number in the snapshots, so both games have to collect
    // the castles in the same order; otherwise lives would land on the wrong castle.
    for (Castle* c : world().find_all<Castle>()) castles_.push_back(c->object().ref());
    if (role == "host") host_start();
    else if (role == "join") join_start();
    else Log::errorf("VersusSession: unknown role \"{}\"; this game plays alone", role);
    // A rematch would need both games to start again together: only the main menu leads on.
    if (hosting_ || joining_)
        if (ObjectRef again = find_including_hidden(world(), "Play again button")) again->set_active(false);
}

void VersusSession::on_destroy() {
    // Cleared only while it still points here, so that a session which has registered since keeps
    // its place.
    if (VersusLink::active == this) VersusLink::active = nullptr;
    leave_battle();
}

void VersusSession::leave_battle() {
    // Leaving the battle (the main menu, or the run's end) ends the connection with a last word
    // that arrives: a host that leaves hands the win to Player 2, a joining game that leaves
    // hands it to the host.
    if ((!hosting_ && !joining_) || closing_) return;
    // Makes the goodbye happen once: on_destroy() comes here too, and finish_after_end() and
    // give_up() set the flag when they have closed the connection themselves.
    closing_ = true;
    Network* n = world().find_service<Network>();
    if (!n) return;
    if (player_ && !GameManagerMultiplayer::battleEnded) {
        if (hosting_) {
            GameManagerMultiplayer* own = side_manager(1);
            // GetCastleStrength() is called before the message is built so that it carries current
            // strengths. The message gives 0 for Player 1's castle, which is what makes Player 2
            // the winner; without a manager Player 2's castle counts as 1, so the outcome stays
            // the same.
            auto* cm = own ? own->object().get_component<CharacterManagerMultiplayer>() : nullptr;
            if (own) own->GetCastleStrength();
            send(player_,
                 vn::End{0, own ? own->player2CastleStrength : 1, own ? own->battleDuration : 0, cm ? cm->player1kills : 0,
                         cm ? cm->player2kills : 0, "Player 1 left the battle"},
                 true);
            Log::info("Network: Player 1 left the battle; Player 2 wins");
        } else if (welcomed_) {
            send(player_, vn::Leave{}, true);
            Log::info("Network: Player 2 left the battle");
        }
    }
    n->close_gracefully(goodbyeSeconds);
}

bool VersusSession::both_sides_present() const { return present_; }

// Snapshots are the one message sent with reliable off, since the next one makes up for a lost
// one. Orders, answers, effects and the end have no such second chance.
void VersusSession::send(PeerId peer, const vn::Message& m, bool reliable) {
    net().send(peer, vn::encode(m), reliable);
}

// Cuts a peer off and forgets it. The peers_ entry is erased here, so a caller holding a Peer
// reference must not touch it afterwards; the callers leave their branch at once. If the peer was
// the player, the battle goes into its waiting state.
void VersusSession::drop(PeerId peer, const std::string& why) {
    Log::errorf("Network: dropped {}: {}", net().peer_address(peer).empty() ? "a peer" : net().peer_address(peer), why);
    ++peersDropped;
    net().drop(peer);
    // Read before the erase, and only after count() has found the peer, because peers_[peer] would
    // otherwise create an entry.
    const bool was_player = peers_.count(peer) && peers_[peer].player;
    peers_.erase(peer);
    if (hosting_ && was_player) {
        player_ = 0;
        side_gone("Player 2");
    }
}

// Starts the wait for a side that has gone. When nobody was present, or the battle is over, there
// is nothing to hold up: only the flag is cleared, and neither the clock of the absence nor the
// time scale is touched.
void VersusSession::side_gone(const std::string& who) {
    if (!present_ || GameManagerMultiplayer::battleEnded) {
        present_ = false;
        return;
    }
    present_ = false;
    // From here host_update() counts up to rejoinSeconds before the battle is forfeited. A value
    // of -1 means that nobody is away.
    away_since_ = now();
    state = "away";
    // Game time stops in this very frame, whatever order the behaviours run in.
    world().set_time_scale(0);
    Log::infof("Network: {} has gone; the battle waits up to {} s for them", who, rejoinSeconds);
    for (GameManagerMultiplayer* gm : world().find_all<GameManagerMultiplayer>()) gm->waitForSides();
    set_connection_text(fmt::format("{} has left. Waiting for them to come back...", who));
}

void VersusSession::side_back() {
    present_ = true;
    // Stays set from now on. It tells a first arrival from a return, and in the joining game it
    // decides whether joinWaitSeconds or rejoinSeconds limits the search for the host.
    ever_present_ = true;
    away_since_ = -1;
    awaySeconds = 0;
    state = "playing";
}

void VersusSession::forfeit(const std::string& why) {
    // Host: Player 2 left for good, and the host's side wins (its castle counts as fallen). The
    // end goes to Player 2 too, which sees it should it come back.
    if (!hosting_ || GameManagerMultiplayer::battleEnded) return;
    Log::infof("Network: {}; Player 1 wins", why);
    GameManagerMultiplayer* own = side_manager(1);
    if (!own) return;
    own->GetCastleStrength();
    auto* cm = own->object().get_component<CharacterManagerMultiplayer>();
    // Set before the battle is ended, because battle_ended() copies the reason into the End
    // message and into the log.
    end_reason_ = why;
    own->RpcEndBattle(own->player1CastleStrength, 0, own->battleDuration, cm ? cm->player1kills : 0,
                      cm ? cm->player2kills : 0);
    show_reason(why);
}

// Looks for the panel among hidden objects too, because the result panel may not be up yet. A
// missing panel or label is passed over.
void VersusSession::show_reason(const std::string& why) {
    ObjectRef panel = find_including_hidden(world(), "Battle result");
    if (SceneObject* p = panel.get())
        if (SceneObject* r = find_at_or_below(*p, "result reason"))
            if (auto* l = r->get_component<UiLabel>()) l->text = why;
}

// Finds the height of the ground by a ray straight down from kProbeHeight. The object that the ray
// reports has to carry the ground's tag, so a spot with something else on top gives false. The
// point is written only on success.
bool VersusSession::ground_at(float x, float z, Vec3& point) {
    RayHit hit;
    if (!world().service<Physics>().raycast({x, kProbeHeight, z}, {0, -1, 0}, hit) || !hit.object) return false;
    if (hit.object->tag() != "Battle ground") return false;
    point = hit.point;
    return true;
}

void VersusSession::update() {
    if (hosting_) host_update();
    else if (joining_) join_update();
    else return;
    // While nobody is away the value is left alone; side_back() sets it to 0.
    if (away_since_ >= 0) awaySeconds = static_cast<float>(now() - away_since_);
    if (GameManagerMultiplayer::battleEnded && state != "ended") {
        state = "ended";
        ended_at_ = now();
    }
    // give_up() sets the state to "ended" itself, so the block above does not run for it; the
    // moment of the end is noted here instead.
    if (GameManagerMultiplayer::battleEnded && ended_at_ < 0) ended_at_ = now();
    if (quitAfterEnd && ended_at_ >= 0 && !closing_) finish_after_end();
}

void VersusSession::finish_after_end() {
    // A run without a player ends a while after the battle: the host once the joining game has
    // shown the end (or it has waited long enough), the joining game once it has shown it.
    const double since = now() - ended_at_;
    if (since < quitAfterEndSeconds) return;
    // With quitAfterEndSeconds at 3 and endWaitSeconds at 10, the host closes after 3 s if Player
    // 2 has reported the end by then, as soon as the report comes in between, and after 10 s
    // without one.
    if (hosting_ && !endSeen && since < endWaitSeconds) return;
    if (hosting_ && player_) send_snapshot();  // the last word on the counters
    if (hosting_ && !endSeen) Log::infof("Network: Player 2 did not show the end within {} s; closing", endWaitSeconds);
    // Set before the session is destroyed, so that leave_battle() does not say goodbye a second
    // time.
    closing_ = true;
    net().close_gracefully(goodbyeSeconds);
    world().service<Application>().quit();
}

// ---------------------------------------------------------------------------------------------
// Host

void VersusSession::host_start() {
    hosting_ = true;
    VersusLink::active = this;
    state = "waiting";
    show_local_side(1);
    // An unset port (0) falls back to the default from the settings.
    const int p = port > 0 ? port : defaultPort;
    NetLimits limits;
    limits.max_peers = 32;  // room to refuse the ones too many, and for the tries of a returning game
    limits.max_packet_bytes = static_cast<size_t>(maxPacketBytes);
    // The transport takes milliseconds: 2.5 s becomes 2500.
    limits.timeout_ms = static_cast<uint32_t>(timeoutSeconds * 1000);
    std::string error;
    Network& n = net();
    // A network that is already open is used as it stands; listen() is tried only on a closed one.
    // That is why the messages below name n.port() rather than p, which need not be the same then.
    if (!n.open() && !n.listen(static_cast<uint16_t>(p), limits, error)) {
        Log::errorf("Network: cannot host on port {}: {}", p, error);
        set_connection_text(fmt::format("Cannot host on port {}: {}", p, error));
        return;
    }
    Log::infof("Network: hosting the two-player battle on port {}; waiting for Player 2", n.port());
    set_connection_text(fmt::format("Hosting on port {}. Waiting for Player 2...", n.port()));
    show_join_addresses(n.port());
}

void VersusSession::show_join_addresses(uint16_t port_number) {
    // Where the other game can reach this one: this device's addresses on its networks (the ones
    // the transport can take), else only this device itself.
    std::vector<std::string> shown;
    for (const std::string& a : local_network_addresses()) {
        // A colon in the text marks an IPv6 address, since an IPv4 address has none.
        if (!Network::kReachesIpv6 && a.find(':') != std::string::npos) continue;
        if (shown.size() < kMaxShownAddresses) shown.push_back(format_net_address({a, port_number}));
    }
    std::string text;
    if (shown.empty()) {
        text = fmt::format("Join at {} (no network found: only a game on this device can join)",
                           format_net_address({"127.0.0.1", port_number}));
    } else {
        text = "Join at " + shown.front();
        // Joins the list as a sentence: three addresses A, B and C read "Join at A, B or C", and
        // two read "Join at A or B".
        for (size_t i = 1; i < shown.size(); ++i) text += (i + 1 == shown.size() ? " or " : ", ") + shown[i];
    }
    joinAddresses = text;
    Log::infof("Network: {}", text);
    ObjectRef label = find_including_hidden(world(), "Connection addresses");
    if (SceneObject* o = label.get())
        if (auto* l = o->get_component<UiLabel>()) l->text = text;
}

// Runs the host's frame in a fixed order: events first, then the peers that stayed silent, then
// the rejoin window, then the snapshot. A player who returns in the last moment is thus taken in
// before the window is checked, and the snapshot already shows the orders of this frame.
void VersusSession::host_update() {
    Network& n = net();
    for (NetEvent& e : n.take_events()) {
        switch (e.kind) {
        case NetEvent::Kind::connected: {
            Peer p;
            // A new peer starts with a full second's worth of tokens, and since starts the time it
            // has for its introduction.
            p.since = p.refilled = now();
            p.tokens = commandsPerSecond;
            peers_[e.peer] = p;
            break;
        }
        case NetEvent::Kind::disconnected: {
            auto it = peers_.find(e.peer);
            if (it == peers_.end()) break;
            bool was_player = it->second.player;
            // The entry goes before side_gone() is called. A peer that was refused or dropped
            // earlier has no entry left, so its disconnection ends at the check above and starts
            // no wait.
            peers_.erase(it);
            if (was_player) {
                player_ = 0;
                side_gone("Player 2");
            }
            break;
        }
        case NetEvent::Kind::received: {
            auto it = peers_.find(e.peer);
            if (it == peers_.end()) break;  // dropped earlier this frame
            Peer& p = it->second;
            // A bounded rate: tokens refill at commandsPerSecond up to one second's worth.
            p.tokens = std::min<double>(commandsPerSecond, p.tokens + (now() - p.refilled) * commandsPerSecond);
            // With 20 messages a second allowed, a peer that has 10 tokens left and is quiet for
            // 0.25 s comes to 10 + 0.25 * 20 = 15; after 2 s it would come to 50 but is held at
            // 20. Each message takes one token, so a short burst passes while a lasting flood does
            // not.
            p.refilled = now();
            if (p.tokens < 1) {
                drop(e.peer, fmt::format("more than {} messages a second", commandsPerSecond));
                break;
            }
            p.tokens -= 1;
            // Checked before decoding, so that no work goes into a message that is too long.
            if (e.data.size() > static_cast<size_t>(maxOrderBytes)) {
                drop(e.peer, fmt::format("a message of {} bytes (at most {})", e.data.size(), maxOrderBytes));
                break;
            }
            vn::Message m;
            std::string why;
            if (!vn::decode(e.data, m, why)) {
                drop(e.peer, why);
                break;
            }
            host_message(e.peer, p, m);
            break;
        }
        }
    }
    // A peer that never introduces itself takes no place.
    std::vector<PeerId> silent;
    // The ids are collected first and dropped afterwards, because drop() erases from peers_ and
    // would invalidate the iterator of this loop.
    for (auto& [id, p] : peers_)
        if (!p.player && now() - p.since > helloSeconds) silent.push_back(id);
    for (PeerId id : silent) drop(id, fmt::format("no introduction within {} s", helloSeconds));

    if (away_since_ >= 0 && !GameManagerMultiplayer::battleEnded && now() - away_since_ > rejoinSeconds) {
        // Ends the wait, so that the forfeit is declared once and not again on the next frame.
        away_since_ = -1;
        Log::infof("Network: Player 2 did not come back within {} s", rejoinSeconds);
        forfeit("Player 2 left the battle");
    }
    if (player_ && now() >= next_snapshot_) {
        // Counted from now and not from the time that was due, so a slow frame is not followed by
        // a burst of catch-up snapshots. At a rate of 20 the next one is due 0.05 s later and goes
        // out on the first frame after that.
        next_snapshot_ = now() + 1.0 / snapshotRate;
        send_snapshot();
    }
}

// Checks that an order is for side 2 and lies within the field. With a fieldHalfLength of 50, x =
// -50 still passes and x = 50.1 does not. On false the peer has already been dropped, so the
// caller has to return without touching its entry again.
bool VersusSession::order_ok(PeerId peer, uint8_t side, float x, float z) {
    if (side != 2) {
        drop(peer, fmt::format("an order for side {}, not its own", side));
        return false;
    }
    if (std::fabs(x) > fieldHalfLength || std::fabs(z) > fieldHalfWidth) {
        drop(peer, fmt::format("an order at ({}, {}), outside the field", x, z));
        return false;
    }
    return true;
}

// Handles one decoded message in two stages. Until the peer holds the player's place only a Hello
// is accepted, and it leads to a welcome or a refusal; afterwards the message is taken as an order
// for side 2. Several branches erase the peer, which makes p invalid, so they return right after.
void VersusSession::host_message(PeerId peer, Peer& p, const vn::Message& m) {
    if (!p.player) {
        const auto* hello = std::get_if<vn::Hello>(&m);
        if (!hello) {
            drop(peer, fmt::format("a \"{}\" message before its introduction", vn::type_name(m)));
            return;
        }
        if (hello->version != vn::kProtocolVersion) {
            Log::errorf("Network: refused {}: it speaks version {} of the battle, this game version {}",
                        net().peer_address(peer), hello->version, vn::kProtocolVersion);
            send(peer, vn::Refuse{fmt::format("The host speaks version {}; this game speaks version {}",
                                              vn::kProtocolVersion, hello->version)},
                 true);
            // The connection closes only after the refusal has gone out, so the other game learns
            // the reason. The entry is erased at once, so nothing more from this peer is handled.
            net().disconnect_after_sending(peer);
            peers_.erase(peer);
            ++peersDropped;
            return;
        }
        // The player who was given the token takes its place back at once, also in place of its
        // own old connection that has not timed out yet; anyone else waits for a free place.
        const bool returning = token_ != 0 && hello->token == token_;
        if (returning && player_ && player_ != peer) {
            Log::infof("Network: Player 2 came back from {}; its old connection is let go", net().peer_address(peer));
            // Let go without side_gone(): if the old connection still counted as present, the
            // battle runs on without a wait.
            net().drop(player_);
            peers_.erase(player_);
            player_ = 0;
        }
        if (player_ || (GameManagerMultiplayer::battleEnded && !returning)) {
            // Also sent as the refusal's retry flag: a taken place may become free, so the other
            // game asks again, while a battle that is over gives it no reason to.
            const bool full = player_ != 0;
            Log::errorf("Network: refused {}: the battle {}", net().peer_address(peer),
                        full ? "has both its players" : "is over");
            send(peer, vn::Refuse{full ? "The battle has both its players" : "The battle is over", full}, true);
            net().disconnect_after_sending(peer);
            peers_.erase(peer);
            ++peersDropped;
            return;
        }
        p.player = true;
        player_ = peer;
        if (!returning) {
            // A new player: a new token, and the last one's is void.
            std::random_device entropy;
            // Two draws of 32 bits make one token of 64. The value 0 is drawn again because it
            // stands for no token: the test above never treats it as a returning player.
            do token_ = (static_cast<uint64_t>(entropy()) << 32) | entropy();
            while (token_ == 0);
        }
        // The welcome has to go out before any snapshot, because the joining game ignores
        // snapshots until it has been welcomed.
        send(peer, vn::Welcome{vn::kProtocolVersion, 2, token_}, true);
        Log::infof("Network: Player 2 {} from {}", ever_present_ ? "is back" : "joined", net().peer_address(peer));
        // Due at once: host_update() sends the first snapshot in this same frame, so the new
        // player need not wait out an interval.
        next_snapshot_ = now();
        if (GameManagerMultiplayer::battleEnded) {
            // Back after the end: the battle as it ended, and how.
            send_snapshot();
            if (have_end_) send(peer, end_, true);
            return;
        }
        side_back();
        return;
    }
    CharacterManagerMultiplayer* cm = side_command(2);
    if (!cm) return;
    if (const auto* d = std::get_if<vn::Deploy>(&m)) {
        if (!order_ok(peer, d->side, d->x, d->z)) return;
        // The number comes from the other game and is used as an index into troops below, so it is
        // checked first. With 4 troops, 0 to 3 pass.
        if (d->unit >= cm->troops.size()) {
            drop(peer, fmt::format("unit type {} of {}", d->unit, cm->troops.size()));
            return;
        }
        // The very rules of a press on the ground: gold, the own half, the ground itself. The
        // answer tells the joining game what became of it.
        vn::Answer a{d->order, vn::Answer::refused};
        if (present_ && !GameManagerMultiplayer::battleEnded) {
            // The result is read from the counter: if deployAt() has raised deployed, the unit
            // stands. If it has not, and the gold is below the price, the answer is no_gold; in
            // the other cases, such as a spot that is not allowed, it stays refused.
            const int before = cm->deployed;
            cm->selectUnit(d->unit);
            cm->deployAt({d->x, 0, d->z});
            ++ordersRun;
            if (cm->deployed > before) a.result = vn::Answer::deployed;
            else if (cm->gold < static_cast<float>(cm->troops[d->unit].troopCosts)) a.result = vn::Answer::no_gold;
        }
        // Answered even when the battle was not running, since the joining game keeps the order as
        // pending until it hears back.
        send(peer, a, true);
    } else if (const auto* b = std::get_if<vn::Bomb>(&m)) {
        if (!order_ok(peer, b->side, b->x, b->z)) return;
        // A bomb has no order number and gets no answer; outside a running battle it is passed
        // over.
        if (!present_ || GameManagerMultiplayer::battleEnded) return;
        cm->bombAt({b->x, 0, b->z});
        ++ordersRun;
    } else if (const auto* mv = std::get_if<vn::Move>(&m)) {
        if (!order_ok(peer, mv->side, mv->x, mv->z)) return;
        // The units are gathered first and sent off only after the whole list has been checked.
        // One id belonging to Player 1 therefore drops the sender before a single unit has moved.
        std::vector<CharacterMultiplayer*> units;
        for (uint32_t id : mv->units) {
            SceneObject* found = nullptr;
            // Looks ids up with find() and not with id_of(), which would hand out new ids to units
            // that no snapshot has named yet.
            for (const ObjectRef& u : world().find_all_with_tag(unit_tag(1)))
                if (auto it = ids_.find(key_of(*u)); it != ids_.end() && it->second == id) found = u.get();
            if (found) {
                drop(peer, fmt::format("an order for unit {}, which is not its own", id));
                return;
            }
            for (const ObjectRef& u : world().find_all_with_tag(unit_tag(2)))
                if (auto it = ids_.find(key_of(*u)); it != ids_.end() && it->second == id) found = u.get();
            // A unit that died on the way is no fault of the sender's.
            if (found)
                if (auto* c = found->get_component<CharacterMultiplayer>()) units.push_back(c);
        }
        Vec3 at;
        if (!present_ || !ground_at(mv->x, mv->z, at)) return;
        for (CharacterMultiplayer* c : units) c->goToClickedPosition(at);
        ++ordersRun;
    } else if (const auto* md = std::get_if<vn::Mode>(&m)) {
        // Of the flags only the selection bit has an effect here; the deploy and move bits are not
        // read.
        if (md->side != 2) {
            drop(peer, fmt::format("a mode change for side {}, not its own", md->side));
            return;
        }
        // Leaving selection mode deselects the side's units, as it does on its own screen.
        if (!(md->flags & vn::Mode::selection))
            for (const ObjectRef& u : world().find_all_with_tag(unit_tag(2)))
                if (auto* c = u->get_component<CharacterMultiplayer>()) c->selected = false;
        ++ordersRun;
    } else if (std::holds_alternative<vn::EndSeen>(m)) {
        // Counts the first report only, since the joining game sends one for each End it receives.
        // finish_after_end() waits for this flag.
        if (GameManagerMultiplayer::battleEnded && !endSeen) {
            endSeen = true;
            Log::info("Network: Player 2 has seen the end of the battle");
        }
    } else if (std::holds_alternative<vn::Leave>(m)) {
        forfeit("Player 2 left the battle");
    } else if (std::holds_alternative<vn::Hello>(m)) {
        drop(peer, "a second introduction");
    } else {
        drop(peer, fmt::format("a \"{}\" message, which only the host sends", vn::type_name(m)));
    }
}

// Gives an object a number on first sight and the same number from then on. The counter only goes
// up, so the puppet of a dead unit is not taken over by a later one.
uint32_t VersusSession::id_of(const SceneObject& o) {
    auto [it, added] = ids_.try_emplace(key_of(o), next_id_);
    if (added) ++next_id_;
    return it->second;
}

// Finds the position in the side's troops whose template carries the given unitType; the joining
// game uses that number to pick the template from its own list. Without a match, or without an
// army command, it gives 0, the first troop.
int VersusSession::unit_type_of(int side, const std::string& unitType) const {
    CharacterManagerMultiplayer* cm = side_command(side);
    if (!cm) return 0;
    for (size_t i = 0; i < cm->troops.size(); ++i) {
        const SceneObject* t = cm->troops[i].deployableTroops.get();
        const CharacterMultiplayer* u = t ? t->get_component_in_children<CharacterMultiplayer>() : nullptr;
        if (u && u->unitType == unitType) return static_cast<int>(i);
    }
    return 0;
}

// Sends the state of the battle to the player: effects and kills reliably, then the units,
// castles, arrows and counters as one snapshot that may get lost. The sequence number rises by one
// with each, which lets the receiver discard a late or repeated one.
void VersusSession::send_snapshot() {
    if (!player_) {
        effects_.clear();  // nobody to show them to; a side that comes back sees the battle as it is then
        return;
    }
    vn::Snapshot s;
    s.sequence = ++sequence_;
    s.time = static_cast<float>(now());
    for (int side : {1, 2}) {
        if (CharacterManagerMultiplayer* cm = side_command(side)) {
            // Sides count from 1 and the array from 0, so side 2 writes to sides[1].
            s.sides[side - 1].gold = cm->gold;
            s.sides[side - 1].bomb = cm->bombProgress;
            s.sides[side - 1].kills = side == 1 ? cm->player1kills : cm->player2kills;
            s.sides[side - 1].deployed = cm->deployed;
        }
    }
    for (size_t i = 0; i < castles_.size() && i < vn::kMaxCastles; ++i) {
        SceneObject* o = castles_[i].get();
        auto* c = o ? o->get_component<Castle>() : nullptr;
        // A castle that is gone is still listed, with 0 lives, so that the numbers of the others
        // do not shift.
        s.castles.push_back({static_cast<uint16_t>(i), c ? c->lives : 0.0f});
    }
    for (int side : {1, 2}) {
        for (const ObjectRef& r : world().find_all_with_tag(unit_tag(side))) {
            // Ends the loop of this side only; for the next side the list is still full and the
            // loop ends at once. Side 1 is gathered first, so beyond the limit it is Player 2's
            // last units that are left out.
            if (s.units.size() >= vn::kMaxUnits) break;
            auto* c = r->get_component<CharacterMultiplayer>();
            if (!c) continue;
            vn::UnitState u;
            u.id = id_of(*r);
            u.side = static_cast<uint8_t>(side);
            u.type = static_cast<uint8_t>(unit_type_of(side, c->unitType));
            u.position = r->position();
            u.yaw = r->rotation().to_euler().y;
            u.lives = c->lives;
            auto* anim = r->get_component<Animator>();
            if (anim && anim->get_flag("Attacking")) u.flags |= vn::UnitState::attacking;
            // Told only for side 2: the host's own selection is not passed on.
            if (c->selected && side == 2) u.flags |= vn::UnitState::selected;
            s.units.push_back(u);
        }
    }
    for (Arrow* a : world().find_all<Arrow>()) {
        if (s.arrows.size() >= vn::kMaxArrows) break;
        s.arrows.push_back({id_of(a->object()), a->object().position(), a->object().rotation()});
    }
    // One-off effects go reliably: a lost state is made up for by the next, a lost effect is not.
    if (!effects_.empty()) send(player_, vn::Effects{effects_}, true);
    effects_.clear();
    for (const vn::Kill& k : kills_) send(player_, k, true);
    kills_.clear();
    send(player_, s, false);
    ++snapshotsSent;
    // Ids of objects that are gone are forgotten.
    for (auto it = ids_.begin(); it != ids_.end();) {
        // The reverse of key_of(): shifting right by 32 gives the index, and the cast to 32 bits
        // keeps the generation. Without this pass ids_ would grow by an entry for each unit and
        // arrow of the whole battle.
        SceneObject* o = world().resolve(static_cast<uint32_t>(it->first >> 32), static_cast<uint32_t>(it->first));
        it = o ? std::next(it) : ids_.erase(it);
    }
}

// Queues an effect until the next snapshot goes out. A side other than 2 is stored as 1 and a
// negative unit type as 0, so that both fit their bytes; once kMaxEffects are waiting, further
// ones are left out.
void VersusSession::effect(Effect kind, int side, int unit_type, Vec3 position) {
    if (!hosting_) return;
    vn::EffectState e;
    e.kind = static_cast<uint8_t>(kind);
    e.side = static_cast<uint8_t>(side == 2 ? 2 : 1);
    e.type = static_cast<uint8_t>(std::max(0, unit_type));
    e.position = position;
    if (effects_.size() < vn::kMaxEffects) effects_.push_back(e);
}

// Reports a death twice over: as an effect with a place, for the particles and the sound, and as a
// kill with the unit's name, which the joining game hands to its army commands.
void VersusSession::unit_died(const std::string& tag, const std::string& unitType, Vec3 position) {
    if (!hosting_) return;
    int side = side_of_tag(tag);
    if (side == 0) return;
    effect(Effect::death, side, unit_type_of(side, unitType), position);
    kills_.push_back({static_cast<uint8_t>(side), unitType.substr(0, vn::kMaxNameLength)});
}

void VersusSession::battle_ended(float player1Castle, float player2Castle, float duration, int player1kills,
                                 int player2kills) {
    if (!hosting_) return;
    Log::infof("Network: the battle is over (castles {:.0f} : {:.0f}{}{})", player1Castle, player2Castle,
               end_reason_.empty() ? "" : ", ", end_reason_);
    // Kept for a player who comes back after the end.
    end_ = {player1Castle, player2Castle, duration, player1kills, player2kills, end_reason_.substr(0, 255)};
    have_end_ = true;
    if (!player_) return;
    // Sent ahead of the end, so that effects and kills still waiting in the queue go out before
    // it.
    send_snapshot();
    send(player_, end_, true);
    net().poll();
}

// ---------------------------------------------------------------------------------------------
// Joining game

void VersusSession::join_start() {
    joining_ = true;
    VersusLink::active = this;
    state = "waiting";
    std::string error;
    if (!parse_net_address(address, static_cast<uint16_t>(defaultPort), host_address_, error)) {
        Log::errorf("Network: cannot join \"{}\": {}", address, error);
        set_connection_text(fmt::format("Cannot join \"{}\": {}", address, error));
        // Puts the session back to doing nothing: with the flag cleared, update() returns early
        // and start() leaves the button for another game as it is.
        joining_ = false;
        return;
    }
    // The formatted address, not the text as typed, is the key under which the host's token is
    // stored and looked up.
    address_text_ = format_net_address(host_address_);
    // The address is remembered for the menu's next join, in this run and on the device, and so
    // is the token its host gives: a game started again takes its place back.
    Settings::remember_join_address(address);
    token_ = Settings::join_token(address_text_);
    show_local_side(2);
    // The host keeps the gold and runs the battle; this game only shows it.
    for (int side : {1, 2})
        if (CharacterManagerMultiplayer* cm = side_command(side)) cm->cancel_invoke("AddGold");
    for (FieldBounds* b : world().find_all<FieldBounds>()) b->set_enabled(false);
    // Arrows are shown with the archers' own arrow.
    for (int side : {1, 2})
        if (CharacterManagerMultiplayer* cm = side_command(side))
            for (const troop& t : cm->troops)
                if (const SceneObject* o = t.deployableTroops.get())
                    if (auto* a = o->get_component_in_children<ArcherMultiplayer>(); a && a->arrow && !arrowTemplate_)
                        arrowTemplate_ = a->arrow.object;
    // Starts the time allowed for reaching the host; -1 later means that no search is running.
    trying_since_ = now();
    backoff_ = reconnectInterval;
    join_connect();
}

// Makes a fresh attempt: whatever connection there was is closed and its state cleared, so a
// half-finished try cannot mix with the new one. The time of the next try is set before
// connecting, so that a failed attempt waits its interval too instead of repeating every frame.
void VersusSession::join_connect() {
    Network& n = net();
    n.close();
    NetLimits limits;
    limits.max_packet_bytes = static_cast<size_t>(maxPacketBytes);
    limits.timeout_ms = static_cast<uint32_t>(timeoutSeconds * 1000);
    std::string error;
    next_try_ = now() + reconnectInterval;
    welcomed_ = false;
    player_ = 0;
    if (!n.connect(host_address_, limits, error)) {
        // A name that does not resolve now may later: it is a host not reached yet.
        if (!told_full_) Log::errorf("Network: cannot join {}: {}", address_text_, error);
        // Shared with refused(): one line in the log covers a whole run of failures, until a
        // welcome clears the flag.
        told_full_ = true;
        return;
    }
    set_connection_text(ever_present_ ? "Lost the host. Trying again..." : fmt::format("Joining {}...", address_text_));
}

void VersusSession::lose_host() {
    player_ = 0;
    welcomed_ = false;
    if (present_) side_gone("The host");
    // Set only when no search is running yet. Each failed attempt can end here again, and
    // restarting the clock would push the time limit back for ever.
    if (trying_since_ < 0) trying_since_ = now();
    // Orders that were on their way are void: the host's gold says what became of them.
    for (int side : {1, 2})
        if (CharacterManagerMultiplayer* cm = side_command(side)) cm->forgetPendingOrders();
    pending_.clear();
}

void VersusSession::give_up(const std::string& why) {
    // One line, and the end without a result of this game's own: the host decides the battle.
    if (gave_up_) return;
    // Set first: join_update() stops handling events once it is set, and a second reason does not
    // replace the first.
    gave_up_ = true;
    Log::errorf("Network: gave up joining {}: {}", address_text_, why);
    net().close();
    player_ = 0;
    welcomed_ = false;
    set_connection_text(why);
    if (ever_present_ && !GameManagerMultiplayer::battleEnded) {
        state = "ended";
        if (GameManagerMultiplayer* gm = side_manager(2)) {
            // Brings the castle strengths up to date before they are shown. The max() with 1 below
            // turns a castle at 0 into 1 and leaves one at 40 as it is.
            gm->GetCastleStrength();
            const CharacterManagerMultiplayer* cm = side_command(2);
            // Neither castle counts as fallen: the title is not decided here.
            gm->endBattle(std::max(gm->player1CastleStrength, 1.0f), std::max(gm->player2CastleStrength, 1.0f),
                          gm->battleDuration, cm ? cm->player1kills : 0, cm ? cm->player2kills : 0);
            if (ObjectRef title = gm->battleResultTitle)
                if (auto* l = title->get_component<UiLabel>()) l->text = "Connection lost";
        }
        show_reason(why);
    }
    // A run without a player has nothing more to do; it did not get what it was started for.
    if (quitAfterEnd) {
        // Keeps leave_battle() from acting when the session is destroyed; the connection has
        // already been closed above.
        closing_ = true;
        world().service<Application>().quit_with_status(1);
    }
}

// Runs the joining game's frame: events first, then the limits on the search for the host, then a
// new attempt if one is due, and last the display and this player's move orders. The display goes
// on without a connection too, from the snapshots still held.
void VersusSession::join_update() {
    Network& n = net();
    for (NetEvent& e : n.take_events()) {
        switch (e.kind) {
        case NetEvent::Kind::connected:
            // In this game player_ is the host's connection, and it is set before the welcome.
            // Sending orders therefore asks for welcomed_ as well.
            player_ = e.peer;
            // Connected at 10 s with a reconnectInterval of 2 and helloSeconds of 5, next_try_
            // becomes 12, and the check further down tries anew at 12 - 2 + 5 = 15 s unless the
            // welcome has come.
            next_try_ = now() + reconnectInterval;  // the introduction's time counts from here
            send(e.peer, vn::Hello{vn::kProtocolVersion, token_}, true);
            break;
        case NetEvent::Kind::disconnected:
            lose_host();
            // Can only bring the next try forward: due at 20 s, with the loss at 12 s and an
            // interval of 2, it moves to 14 s.
            next_try_ = std::min(next_try_, now() + reconnectInterval);
            break;
        case NetEvent::Kind::received: {
            vn::Message m;
            std::string why;
            if (!vn::decode(e.data, m, why)) {
                Log::errorf("Network: dropped the host: {}", why);
                ++peersDropped;
                // A message that cannot be read ends the connection but not the game: lose_host()
                // starts the search again.
                n.drop(e.peer);
                lose_host();
                break;
            }
            join_message(m);
            break;
        }
        }
        // give_up() has closed the connection, so the events left in this batch no longer matter.
        if (gave_up_) return;
    }
    if (gave_up_ || closing_) return;
    // Looking for the host: at the start, for `joinWaitSeconds`; once in the battle, within the
    // rejoin window (after the end, only as long as this game stays).
    const bool looking = !welcomed_;
    if (looking && trying_since_ >= 0) {
        const double waited = now() - trying_since_;
        if (!ever_present_ && waited > joinWaitSeconds) {
            give_up(fmt::format("Cannot reach the host at {} (tried for {} s)", address_text_, joinWaitSeconds));
            return;
        }
        if (ever_present_ && !GameManagerMultiplayer::battleEnded && waited > rejoinSeconds) {
            give_up(fmt::format("Connection lost: the host did not come back within {} s", rejoinSeconds));
            return;
        }
    }
    // The search is over; should the host be lost later, lose_host() starts the clock afresh.
    if (welcomed_) trying_since_ = -1;
    // No answer yet: tried anew now and then; a connection that is not welcomed within
    // `helloSeconds` is tried anew too.
    if (!welcomed_ && now() >= next_try_ && (!player_ || now() >= next_try_ - reconnectInterval + helloSeconds))
        join_connect();
    apply_snapshots();
    puppet_sounds();
    local_move_orders();
}

// Ends this attempt. Without the retry flag the game gives up for good; with it, it asks again
// after a growing pause.
void VersusSession::refused(const vn::Refuse& r) {
    net().close();
    player_ = 0;
    welcomed_ = false;
    if (!r.retry) {
        give_up(fmt::format("the host refused this game: {}", r.reason));
        return;
    }
    // A full battle may free its place (the host lets a silent player go): ask again, less often.
    if (!told_full_)
        Log::errorf("Network: the host refused this game for now: {}; asking again", r.reason);
    told_full_ = true;
    set_connection_text(r.reason + ". Asking again...");
    // The pause doubles up to four times the interval: with a reconnectInterval of 2 s the waits
    // are 2, 4, 8 and then 8 s each time. A welcome sets it back to 2.
    next_try_ = now() + backoff_;
    backoff_ = std::min<double>(backoff_ * 2, reconnectInterval * 4);
}

void VersusSession::left_out(int n) {
    // What the host places far off is not shown; the rest of its word stands.
    if (n <= 0) return;
    if (!told_left_out_)
        Log::errorf("Network: left out {} thing(s) the host placed far outside the field (counted from now on)", n);
    told_left_out_ = true;
    entriesLeftOut += n;
}

// Settles one pending order by its number, so answers match the right unit even when several
// orders are under way. Two false values for orderAnswered() mean that the order was refused for
// something other than gold.
void VersusSession::answer(const vn::Answer& a) {
    auto it = pending_.find(a.order);
    if (it == pending_.end()) return;  // from before a reconnection
    const int unit = it->second;
    pending_.erase(it);
    if (a.result != vn::Answer::deployed) ++ordersRefused;
    if (CharacterManagerMultiplayer* cm = side_command(2))
        cm->orderAnswered(unit, a.result == vn::Answer::deployed, a.result == vn::Answer::no_gold);
}

// Handles one message from the host. Snapshots and effects count only after the welcome; a message
// of a kind that only a joining game sends closes the connection and starts the search again.
void VersusSession::join_message(const vn::Message& m) {
    if (const auto* w = std::get_if<vn::Welcome>(&m)) {
        if (w->version != vn::kProtocolVersion || w->side != 2) {
            give_up(fmt::format("the host speaks version {} of the battle, this game version {}", w->version,
                                vn::kProtocolVersion));
            return;
        }
        welcomed_ = true;
        told_full_ = false;
        backoff_ = reconnectInterval;
        // A different token means that the host has given this game a new place. It is stored so
        // that the next Hello, also after a restart of the game, can claim that place.
        if (w->token != token_) {
            token_ = w->token;
            Settings::remember_join_token(address_text_, token_);
        }
        Log::infof("Network: joined the battle at {} as Player 2", address_text_);
        // States from before the welcome are thrown away and the display clock is unset, so that
        // the picture jumps to the new state instead of gliding there from the old one.
        snaps_.clear();
        render_time_ = -1;
    } else if (const auto* r = std::get_if<vn::Refuse>(&m)) {
        refused(*r);
    } else if (const auto* s = std::get_if<vn::Snapshot>(&m)) {
        if (!welcomed_) return;
        // The number is compared only while snapshots are held. After a welcome the list is empty,
        // so a host that was started again and counts from 1 is still heard, even if
        // last_sequence_ stands at 500.
        if (s->sequence <= last_sequence_ && !snaps_.empty()) return;  // late or repeated
        // A copy, because the message is const and entries far from the field are taken out before
        // it is stored.
        vn::Snapshot kept = *s;
        const size_t before = kept.units.size() + kept.arrows.size();
        std::erase_if(kept.units, [this](const vn::UnitState& u) { return !near_field(u.position); });
        std::erase_if(kept.arrows, [this](const vn::ArrowState& a) { return !near_field(a.position); });
        left_out(static_cast<int>(before - kept.units.size() - kept.arrows.size()));
        last_sequence_ = kept.sequence;
        ++snapshotsReceived;
        latest_received_ = now();
        // At most 16 are kept; at 20 a second that is 0.8 s of the battle.
        snaps_.push_back({kept.time, kept});
        while (snaps_.size() > 16) snaps_.pop_front();
        // Lives, gold and counters are taken over on arrival; only the positions wait for the
        // delayed display in apply_snapshots().
        apply_discrete(kept);
        // The host counts as back with its first snapshot, not with its welcome, so the battle
        // goes on with a current state.
        if (!present_ && !GameManagerMultiplayer::battleEnded) side_back();
    } else if (const auto* fx = std::get_if<vn::Effects>(&m)) {
        if (!welcomed_) return;
        vn::Effects kept = *fx;
        const size_t before = kept.effects.size();
        std::erase_if(kept.effects, [this](const vn::EffectState& e) { return !near_field(e.position); });
        left_out(static_cast<int>(before - kept.effects.size()));
        apply_effects(kept);
    } else if (const auto* k = std::get_if<vn::Kill>(&m)) {
        // Both army commands hear of it, as they would of a death in this game.
        for (CharacterManagerMultiplayer* cm : world().find_all<CharacterManagerMultiplayer>())
            cm->RpcEnemyUnitKilled(unit_tag(k->side), k->unitType);
    } else if (const auto* a = std::get_if<vn::Answer>(&m)) {
        answer(*a);
    } else if (const auto* e = std::get_if<vn::End>(&m)) {
        // The host's word on the battle, once; it hears that it was shown.
        if (!GameManagerMultiplayer::battleEnded) {
            for (CharacterManagerMultiplayer* cm : world().find_all<CharacterManagerMultiplayer>()) {
                // Set before the result is put up, so that the counters and the result agree.
                cm->player1kills = e->player1kills;
                cm->player2kills = e->player2kills;
            }
            if (GameManagerMultiplayer* gm = side_manager(2))
                gm->RpcEndBattle(e->player1Castle, e->player2Castle, e->duration, e->player1kills, e->player2kills);
            if (!e->reason.empty()) show_reason(e->reason);
            present_ = true;
            away_since_ = -1;
            Log::infof("Network: the host ended the battle{}{}", e->reason.empty() ? "" : ": ", e->reason);
        }
        // Sent also for an End that has been shown already: a game that reconnects after the end
        // receives it again, and its first report may not have reached the host.
        if (player_) send(player_, vn::EndSeen{}, true);
    } else {
        Log::errorf("Network: dropped the host: a \"{}\" message, which only a joining game sends", vn::type_name(m));
        ++peersDropped;
        net().close();
        lose_host();
    }
}

// With a fieldHalfLength of 60 and a fieldHalfWidth of 30, x may reach 120 and z 60 on either side
// of the middle, and the height 1000 up or down.
bool VersusSession::near_field(Vec3 p) const {
    // Whatever the host shows stands near the field (arrows fly a little beyond it).
    return std::fabs(p.x) <= 2 * fieldHalfLength && std::fabs(p.z) <= 2 * fieldHalfWidth && std::fabs(p.y) <= 1000;
}

SceneObject* VersusSession::spawn_puppet(const ObjectRef& tmpl, Vec3 at, Quat rotation) {
    if (!tmpl) return nullptr;
    SceneObject* o = world().spawn(tmpl, at, rotation);
    // Switched off directly after the spawn, before a later update could let the copy act on its
    // own.
    make_puppet(*o);
    return o;
}

// Takes over what must not be blended: gold, counters, lives and flags, and which units and arrows
// exist at all. Everything comes from the newest snapshot, while apply_snapshots() moves the same
// puppets a little behind it.
void VersusSession::apply_discrete(const vn::Snapshot& s) {
    for (int side : {1, 2})
        if (CharacterManagerMultiplayer* cm = side_command(side)) {
            cm->gold = s.sides[side - 1].gold;
            cm->bombProgress = s.sides[side - 1].bomb;
            cm->deployed = s.sides[side - 1].deployed;
        }
    // The counters as the host keeps them (a game that comes back catches up).
    for (CharacterManagerMultiplayer* cm : world().find_all<CharacterManagerMultiplayer>()) {
        cm->player1kills = s.sides[0].kills;
        cm->player2kills = s.sides[1].kills;
    }
    for (const vn::CastleState& c : s.castles) {
        if (c.index >= castles_.size()) continue;  // not a piece of this scene
        if (SceneObject* o = castles_[c.index].get())
            if (auto* castle = o->get_component<Castle>()) castle->lives = c.lives;
    }
    // Units: new ones appear, gone ones go; lives and flags as the host has them.
    std::unordered_map<uint32_t, bool> seen;
    Audio& audio = world().service<Audio>();
    for (const vn::UnitState& u : s.units) {
        seen[u.id] = true;
        auto it = units_.find(u.id);
        // A known id whose object has gone is spawned anew as well, so that each entry used below
        // has an object.
        if (it == units_.end() || !it->second.object.exists()) {
            CharacterManagerMultiplayer* cm = side_command(u.side);
            if (!cm || u.type >= cm->troops.size()) continue;
            const troop& t = cm->troops[u.type];
            SceneObject* o = spawn_puppet(t.deployableTroops.object, u.position, Quat::euler(0, u.yaw, 0));
            if (!o) continue;
            cm->RpcAddTags(*o, unit_tag(u.side), unit_tag(3 - u.side), u.side == 1 ? "Player 2 castle" : "Player 1 castle",
                           u.side == 1 ? kPlayer1Color : kPlayer2Color);
            // The third value marks a unit that fights hand to hand, which here means one without
            // an archer component; puppet_sounds() plays blows for those only.
            units_[u.id] = {o->ref(), u.side, !o->get_component<ArcherMultiplayer>(), {}};
            if (u.side == 2) {
                // How long this side's order took to show: deployments the host refused (gold
                // it no longer had) are forgotten after a while, so they skew nothing.
                const double shown_at = wall_seconds();
                while (!deploys_sent_.empty() && shown_at - deploys_sent_.front() > 2.0) deploys_sent_.pop_front();
                if (!deploys_sent_.empty()) {
                    const float ms = static_cast<float>((shown_at - deploys_sent_.front()) * 1000.0);
                    deploys_sent_.pop_front();
                    // A running mean that needs no list of values: with a mean of 100 ms over 3
                    // orders, a fourth of 140 ms gives (100 * 3 + 140) / 4 = 110 ms. The count
                    // goes up only after both have been updated.
                    orderDelayMean = (orderDelayMean * static_cast<float>(orderDelays) + ms) / static_cast<float>(orderDelays + 1);
                    orderDelayMax = std::max(orderDelayMax, ms);
                    ++orderDelays;
                }
            }
            it = units_.find(u.id);
        }
        SceneObject* o = it->second.object.get();
        if (auto* c = o->get_component<CharacterMultiplayer>()) {
            // The host's value replaces the local one; nothing is subtracted here. The selection
            // is treated with more care: while selectionMode is on, a unit chosen on this screen
            // stays chosen even if the host does not know of it.
            c->lives = u.lives;
            if (u.side == 2 && !(u.flags & vn::UnitState::selected) && !CharacterManagerMultiplayer::selectionMode)
                c->selected = false;
            if (SceneObject* hb = find_at_or_below(*o, "Healthbar"))
                if (auto* slider = hb->get_component<UiSlider>()) slider->set_value(u.lives);
            if (SceneObject* mark = find_at_or_below(*o, "selected object")) mark->set_active(c->selected);
        }
        if (auto* anim = o->get_component<Animator>()) anim->set_flag("Attacking", u.flags & vn::UnitState::attacking);
    }
    for (auto it = units_.begin(); it != units_.end();) {
        // erase() returns the entry after the removed one, so the loop moves on by itself only
        // when nothing was removed.
        if (!seen.count(it->first)) {
            world().destroy(it->second.object);
            it = units_.erase(it);
        } else {
            ++it;
        }
    }
    std::unordered_map<uint32_t, bool> arrows_seen;
    for (const vn::ArrowState& a : s.arrows) {
        arrows_seen[a.id] = true;
        // As with the units, an id that is new or whose object has gone gets a fresh copy. Without
        // an arrow template nothing is spawned, and no shot is heard.
        if (!arrows_.count(a.id) || !arrows_[a.id].exists())
            if (SceneObject* o = spawn_puppet(arrowTemplate_, a.position, a.rotation)) {
                arrows_[a.id] = o->ref();
                audio.play(sounds::kArrowShot, sounds::kCrowdCap);  // a new arrow has just left its bow
            }
    }
    for (auto it = arrows_.begin(); it != arrows_.end();) {
        if (!arrows_seen.count(it->first)) {
            world().destroy(it->second);
            it = arrows_.erase(it);
        } else {
            ++it;
        }
    }
}

void VersusSession::apply_effects(const vn::Effects& fx) {
    // Effects start now, where the host started them, with their sounds.
    Audio& audio = world().service<Audio>();
    for (const vn::EffectState& e : fx.effects) {
        CharacterManagerMultiplayer* cm = side_command(e.side);
        if (!cm) continue;
        if (e.kind == vn::EffectState::new_unit) {
            // The template is optional but the sound is not: without an effect set, the deployment
            // is still heard.
            if (cm->newUnitEffect) world().spawn(cm->newUnitEffect.object, e.position, Quat::identity());
            audio.play(sounds::kDeploy);
        } else if (e.kind == vn::EffectState::explosion) {
            if (cm->bombExplosion) world().spawn(cm->bombExplosion.object, e.position, Quat::identity());
            audio.play(sounds::kBomb);
        } else if (e.kind == vn::EffectState::death) {
            audio.play(sounds::kDeath);
            // The number comes from the host and indexes troops, so it is checked; the sound has
            // already played by then. The particles below start 2 above the place of death.
            if (e.type >= cm->troops.size()) continue;
            const SceneObject* t = cm->troops[e.type].deployableTroops.get();
            const CharacterMultiplayer* u = t ? t->get_component_in_children<CharacterMultiplayer>() : nullptr;
            if (u && u->dieParticles) world().spawn(u->dieParticles.object, e.position + Vec3{0, 2, 0}, Quat::identity());
        } else if (e.kind == vn::EffectState::arrow_hit) {
            audio.play(sounds::kArrowHit, sounds::kCrowdCap);
        }
    }
}

// Moves the puppets to where they stood at one moment on the host's clock, blended between the two
// snapshots around it. Showing a moment slightly in the past means that the later of the two has
// usually arrived, so movement stays even between snapshots.
void VersusSession::apply_snapshots() {
    if (snaps_.empty()) return;
    // The host's clock as this game sees it, shown `interpolationDelay` behind.
    const double target = snaps_.back().at + (now() - latest_received_) - interpolationDelay;
    // On the first run, or when more than 0.5 s off, the display jumps to the target. Otherwise it
    // advances by the frame's real time plus a tenth of the gap: 0.05 s behind, it gains 0.005 s
    // in this frame, which hides uneven arrivals.
    if (render_time_ < 0 || std::fabs(render_time_ - target) > 0.5) render_time_ = target;
    else render_time_ += world().time().real_delta + (target - render_time_) * 0.1;
    // The two states around the time shown.
    const Timed* a = &snaps_.front();
    const Timed* b = a;
    for (const Timed& t : snaps_) {
        // a ends up as the last state at or before the time shown and b as the first at or after
        // it. When all states are older, both become the newest one; when all are newer, both stay
        // the oldest.
        if (t.at <= render_time_) a = &t;
        if (t.at >= render_time_) {
            b = &t;
            break;
        }
        b = &t;
    }
    // States at 10.00 and 10.05 with 10.02 shown give 0.4. When a and b are the same state the
    // share is 1, which avoids a division by zero and takes that state as it is.
    float f = b->at > a->at ? static_cast<float>((render_time_ - a->at) / (b->at - a->at)) : 1.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    std::unordered_map<uint32_t, const vn::UnitState*> from;
    for (const vn::UnitState& u : a->snap.units) from[u.id] = &u;
    for (const vn::UnitState& u : b->snap.units) {
        auto it = units_.find(u.id);
        // b may lie behind the newest snapshot, so it can still list a unit whose puppet has
        // already been removed.
        if (it == units_.end()) continue;
        SceneObject* o = it->second.object.get();
        if (!o) continue;
        auto f_it = from.find(u.id);
        // A unit that a does not know has just appeared, so there is nothing to blend from and it
        // is put where b has it.
        if (f_it == from.end()) {
            o->set_position(u.position);
            o->set_rotation(Quat::euler(0, u.yaw, 0));
        } else {
            o->set_position(blend(f_it->second->position, u.position, f));
            o->set_rotation(Quat::euler(0, lerp_angle(f_it->second->yaw, u.yaw, f), 0));
        }
    }
    std::unordered_map<uint32_t, const vn::ArrowState*> arrows_from;
    for (const vn::ArrowState& x : a->snap.arrows) arrows_from[x.id] = &x;
    for (const vn::ArrowState& x : b->snap.arrows) {
        auto it = arrows_.find(x.id);
        if (it == arrows_.end() || !it->second.exists()) continue;
        auto f_it = arrows_from.find(x.id);
        it->second->set_position(f_it == arrows_from.end() ? x.position : blend(f_it->second->position, x.position, f));
        // The direction is taken from b as it is; only the position is blended.
        it->second->set_rotation(x.rotation);
    }
}

void VersusSession::puppet_sounds() {
    // The host's units clash as they fight there; here their shown swings make the sound.
    Audio& audio = world().service<Audio>();
    const float dt = world().time().delta;
    for (auto& [id, p] : units_)
        if (SceneObject* o = p.object.get(); o && p.melee) p.blows.update(o->get_component<Animator>(), dt, audio);
}

// The behaviours of the puppets are switched off, so they cannot take a click themselves. The
// pointer is read here once for the whole side, and the order goes to the host; the units move
// when its snapshots show it.
void VersusSession::local_move_orders() {
    // A move order on this screen, as a unit of this side would take it from the pointer.
    if (!welcomed_ || !present_) return;
    CharacterManagerMultiplayer* cm = side_command(2);
    if (!cm || !cm->in_play()) return;
    Input& input = world().service<Input>();
    // A press on a button or panel is not meant for the ground behind it.
    const bool primary = input.pointer_down(PointerButton::primary) && !world().service<UiEvents>().is_pointer_over_ui();
    // The secondary button gives the order unless the scene has a "Mobile" object. The primary one
    // gives it only with "Mobile multiplayer" in the scene and selectionModeMove on, since
    // otherwise every tap would send the units off.
    const bool order = (input.pointer_down(PointerButton::secondary) && !world().find("Mobile")) ||
                       (primary && world().find("Mobile multiplayer") && MobileMultiplayer::selectionModeMove);
    if (!order) return;
    std::vector<SceneObject*> chosen;
    for (auto& [id, p] : units_)
        if (p.side == 2)
            if (SceneObject* o = p.object.get())
                if (auto* c = o->get_component<CharacterMultiplayer>(); c && c->selected) chosen.push_back(o);
    if (chosen.empty()) return;
    RayHit hit;
    if (!raycast_from_screen(world(), input.pointer_position(), hit) || !hit.object.exists() ||
        hit.object->tag() != "Battle ground")
        return;
    // The marker appears at once, without waiting for the host to act on the order.
    if (SceneObject* marker = CharacterManagerMultiplayer::target.get()) {
        marker->set_position(hit.point);
        marker->set_active(true);
    }
    send_move(chosen, hit.point);
}

// Asks the host for a unit. The order number returns in the host's Answer and leads answer() to
// the entry in pending_. Nothing is spawned here: the unit appears with the snapshot that lists
// it.
void VersusSession::send_deploy(Vec3 point, int unit) {
    if (!player_ || !welcomed_) return;
    const uint32_t order = next_order_++;
    // The unit type travels as one byte, so it is held to 0 to 255 before the cast; 256 would
    // otherwise wrap to 0 and ask for a different unit.
    send(player_, vn::Deploy{2, static_cast<uint8_t>(std::clamp(unit, 0, 255)), point.x, point.z, order}, true);
    ++ordersSent;
    // Pending until the host answers: the gold is the host's to take.
    pending_[order] = unit;
    if (CharacterManagerMultiplayer* cm = side_command(2)) cm->orderPending(unit);
    // Kept only to measure the delay until the unit shows, so beyond 64 waiting times further ones
    // can be left out.
    if (deploys_sent_.size() < 64) deploys_sent_.push_back(wall_seconds());
}

void VersusSession::send_bomb(Vec3 point) {
    if (!player_ || !welcomed_) return;
    send(player_, vn::Bomb{2, point.x, point.z}, true);
    ++ordersSent;
}

// The host knows units by id, so each chosen object is looked up among the puppets to find the id
// it came with. Units beyond kMaxOrderUnits are left out of the order.
void VersusSession::send_move(const std::vector<SceneObject*>& units, Vec3 point) {
    if (!player_ || !welcomed_) return;
    vn::Move m{2, point.x, point.z, {}};
    for (SceneObject* o : units)
        for (auto& [id, p] : units_)
            if (p.object.get() == o && m.units.size() < vn::kMaxOrderUnits) m.units.push_back(id);
    send(player_, m, true);
    ++ordersSent;
}

// Packs the three switches of this screen into one byte, one bit each, and sends the full set each
// time, so a single message is enough to bring the host up to date.
void VersusSession::send_modes() {
    if (!player_ || !welcomed_) return;
    uint8_t flags = 0;
    if (CharacterManagerMultiplayer::selectionMode) flags |= vn::Mode::selection;
    if (MobileMultiplayer::deployMode) flags |= vn::Mode::deploy;
    if (MobileMultiplayer::selectionModeMove) flags |= vn::Mode::move_taps;
    send(player_, vn::Mode{2, flags}, true);
    ++ordersSent;
}

// The steady clock does not jump when the system's time is changed. Its zero point has no meaning,
// so only differences between two calls are of use.
double VersusSession::wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void VersusSession::summarize(std::vector<std::string>& lines) const {
    if (!hosting_ && !joining_) return;
    // Left out until at least one unit has been timed, so that no mean of 0 ms is reported for a
    // run without orders.
    if (joining_ && orderDelays > 0)
        lines.push_back(fmt::format("network: order to unit shown: mean {:.0f} ms, max {:.0f} ms over {} order(s)",
                                    orderDelayMean, orderDelayMax, orderDelays));
    lines.push_back(fmt::format("network: {} ({}), {} state(s) sent, {} received, {} order(s) run, {} sent, {} peer(s) dropped",
                                hosting_ ? "host" : "joining", state, snapshotsSent, snapshotsReceived, ordersRun,
                                ordersSent, peersDropped));
    if (joining_ && (ordersRefused > 0 || entriesLeftOut > 0))
        lines.push_back(fmt::format("network: {} order(s) refused by the host, {} thing(s) far off the field left out",
                                    ordersRefused, entriesLeftOut));
}

}  // namespace cs
