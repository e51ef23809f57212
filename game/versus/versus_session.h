#pragma once
// The two-player battle carried between two games on a network. One game hosts: it runs the
// whole battle (its side is Player 1) and takes the joining game's orders for Player 2 through
// the same operations a press on its own screen would use, after checking every message. Many
// times a second it sends the battle as it stands; the joining game shows it smoothly, a little
// behind, from its own side's camera, and sends its own side's orders. A side that drops out puts
// the battle in the waiting state; it goes on when the side is back within `rejoinSeconds`.
//
// The host alone decides the battle, also when a player leaves for good: its end goes reliably,
// and the host closes only once the joining game has shown it (or after `endWaitSeconds`). The
// joining game shows the host's result, or "Connection lost" when the host is gone for good;
// it never awards itself a win. A joining game comes back into its place with the token the host
// gave it at its first join, also in place of its own connection that has not timed out yet.
//
// The network is polled by the frame loop; nothing here runs on a thread of its own.

#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object_ref.h"
#include "engine/core/summary.h"
#include "engine/net/network.h"
#include "game/shared/sword_blows.h"
#include "game/versus/versus_link.h"
#include "game/versus/versus_messages.h"

namespace cs {

class CharacterManagerMultiplayer;
class GameManagerMultiplayer;

class VersusSession : public Behaviour, public VersusLink, public SummaryProvider {
public:
    // ---- class-level: how this game takes part, set by the command line or the menu ----
    static std::string role;     // "host", "join", or empty: one device, the session stays idle
    static std::string address;  // the host to join, "name[:port]"
    static int port;             // the port to host on; 0 for `defaultPort`
    static bool localComputer;   // the computer plays this game's side (demos and tests)
    static bool quitAfterEnd;    // the run ends `quitAfterEndSeconds` after the battle (headless)

    // ---- settings ----
    int defaultPort = 0;
    float snapshotRate = 0;         // battle states sent a second
    float interpolationDelay = 0;   // the joining game shows the battle this far behind, seconds
    float rejoinSeconds = 0;        // a side that dropped out may come back within this
    float reconnectInterval = 0;    // seconds between the joining game's tries to reconnect
    float helloSeconds = 0;         // a new peer must introduce itself within this
    float timeoutSeconds = 0;       // a silent peer counts as gone after this
    float commandsPerSecond = 0;    // the most messages a second a peer may send (also the burst)
    int maxPacketBytes = 0;         // larger packets are refused by the transport
    int maxOrderBytes = 0;          // a joining game's message is never larger than this
    float fieldHalfLength = 0;      // orders must lie within |x| <= this
    float fieldHalfWidth = 0;       // and |z| <= this
    float quitAfterEndSeconds = 0;
    float joinWaitSeconds = 0;      // a joining game that never reached the host gives up after this
    float endWaitSeconds = 0;       // the host waits this long at most for the end to be shown there
    float goodbyeSeconds = 0;       // a closing game waits this long at most for its goodbye to arrive

    void start() override;
    void update() override;
    void on_destroy() override;
    std::string validate() const override;
    void summarize(std::vector<std::string>& lines) const override;

    // ---- VersusLink ----
    bool remote() const override { return joining_; }
    bool both_sides_present() const override;
    void send_deploy(Vec3 point, int unit) override;
    void send_bomb(Vec3 point) override;
    void send_move(const std::vector<SceneObject*>& units, Vec3 point) override;
    void send_modes() override;
    void effect(Effect kind, int side, int unit_type, Vec3 position) override;
    void unit_died(const std::string& tag, const std::string& unitType, Vec3 position) override;
    void battle_ended(float player1Castle, float player2Castle, float duration, int player1kills,
                      int player2kills) override;

    // ---- run-time state (registered for inspection) ----
    std::string state;          // "idle", "waiting", "playing", "away", "ended"
    std::string joinAddresses;  // host: where the other game can join, as the waiting panel says
    int snapshotsSent = 0;
    int snapshotsReceived = 0;
    int ordersRun = 0;          // orders of the other game run here (host)
    int ordersSent = 0;         // orders sent to the host (joining game)
    int peersDropped = 0;
    float awaySeconds = 0;      // how long the other side has been gone
    // Joining game: from sending a deployment to seeing its unit, in wall-clock milliseconds.
    int orderDelays = 0;
    float orderDelayMean = 0;
    float orderDelayMax = 0;
    int entriesLeftOut = 0;  // joining game: units, arrows, effects the host placed out of bounds
    int ordersRefused = 0;   // joining game: deployments the host turned down
    bool endSeen = false;    // host: the joining game has shown the end

private:
    struct Peer {
        double since = 0;     // real time it connected
        double tokens = 0;    // messages it may still send now
        double refilled = 0;  // real time of the last refill
        bool player = false;  // introduced and playing side 2
    };
    struct Puppet {
        ObjectRef object;
        uint8_t side = 1;
        bool melee = true;  // its blows clash, as the host's unit's do
        SwordBlows blows;
    };
    struct Timed {
        double at = 0;  // host battle time
        versus_net::Snapshot snap;
    };

    Network& net();
    double now() const;
    GameManagerMultiplayer* side_manager(int side) const;
    CharacterManagerMultiplayer* side_command(int side) const;
    void show_local_side(int side);
    void set_connection_text(const std::string& text);
    void show_join_addresses(uint16_t port_number);
    static constexpr size_t kMaxShownAddresses = 3;
    void send(PeerId peer, const versus_net::Message& m, bool reliable);
    void drop(PeerId peer, const std::string& why);
    void side_gone(const std::string& who);
    void side_back();
    void forfeit(const std::string& why);
    void show_reason(const std::string& why);
    void leave_battle();
    void finish_after_end();
    bool ground_at(float x, float z, Vec3& point);

    // host
    void host_start();
    void host_update();
    void host_message(PeerId peer, Peer& p, const versus_net::Message& m);
    bool order_ok(PeerId peer, uint8_t side, float x, float z);
    void send_snapshot();
    uint32_t id_of(const SceneObject& o);
    int unit_type_of(int side, const std::string& unitType) const;

    // joining game
    void join_start();
    void join_update();
    void join_connect();
    void join_message(const versus_net::Message& m);
    void apply_snapshots();
    void apply_discrete(const versus_net::Snapshot& s);
    void apply_effects(const versus_net::Effects& fx);
    bool near_field(Vec3 p) const;
    void left_out(int n);
    void lose_host();
    void refused(const versus_net::Refuse& r);
    void give_up(const std::string& why);
    void answer(const versus_net::Answer& a);
    SceneObject* spawn_puppet(const ObjectRef& tmpl, Vec3 at, Quat rotation);
    void local_move_orders();
    void puppet_sounds();

    bool hosting_ = false;
    bool joining_ = false;
    bool present_ = false;           // both sides are there
    bool ever_present_ = false;
    double away_since_ = -1;
    double ended_at_ = -1;
    double next_snapshot_ = 0;
    uint32_t sequence_ = 0;
    std::map<PeerId, Peer> peers_;
    PeerId player_ = 0;              // host: the joining game; joining game: the host
    std::vector<ObjectRef> castles_;  // in the scene's order, the same in both games
    std::unordered_map<uint64_t, uint32_t> ids_;  // host: object -> id sent
    uint32_t next_id_ = 1;
    std::vector<versus_net::EffectState> effects_;  // host: since the last snapshot
    std::vector<versus_net::Kill> kills_;
    uint64_t token_ = 0;         // host: issued to Player 2; joining game: the one it was given
    bool have_end_ = false;      // host: the end as decided, for a player who comes back
    versus_net::End end_;
    std::string end_reason_;     // host: why the battle ended, when no castle fell
    bool closing_ = false;       // the run is ending: goodbyes under way
    // joining game
    NetAddress host_address_;
    double next_try_ = 0;
    bool welcomed_ = false;
    std::deque<Timed> snaps_;
    double render_time_ = -1;        // host battle time being shown
    double latest_received_ = 0;     // local real time the newest state came
    std::unordered_map<uint32_t, Puppet> units_;
    std::unordered_map<uint32_t, ObjectRef> arrows_;
    ObjectRef arrowTemplate_;
    uint32_t last_sequence_ = 0;
    std::deque<double> deploys_sent_;  // wall-clock seconds of deployments not yet seen
    std::map<uint32_t, int> pending_;  // order -> unit type, not yet answered
    uint32_t next_order_ = 1;
    double trying_since_ = -1;         // real time this game began to look for the host
    double backoff_ = 0;               // seconds before the next try after a refusal
    bool told_full_ = false;           // the refusal of a full battle was logged
    bool gave_up_ = false;
    bool told_left_out_ = false;
    std::string address_text_;         // the host as the player gave it
    static double wall_seconds();
};

}  // namespace cs
