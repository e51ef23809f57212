#pragma once
// The network service: one local endpoint over UDP (ENet, kept private here) that either listens
// for peers or connects to one. It is polled by the frame loop at the start of each frame, never
// by a thread of ours; what arrived waits in a queue until the game takes it. Peers are known by
// small ids that are never reused within a run, so a stale id reads as gone.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/net_address.h"

namespace cs {

using PeerId = uint32_t;

struct NetEvent {
    enum class Kind { connected, received, disconnected };
    Kind kind = Kind::received;
    PeerId peer = 0;
    std::vector<uint8_t> data;  // received only
};

struct NetLimits {
    size_t max_peers = 4;
    size_t max_packet_bytes = 64 * 1024;  // larger packets are refused by the transport itself
    uint32_t timeout_ms = 5000;           // a silent peer counts as gone after this
};

class Network : public Service {
public:
    explicit Network(World& world);
    ~Network() override;

    // Whether this build can play over a network at all (a browser has no UDP).
    static bool available();

    // Listens on every address of this device at `port` (0: any free port). False with a reason.
    bool listen(uint16_t port, const NetLimits& limits, std::string& error);
    // The transport reaches IPv4 addresses only: listening takes every IPv4 address of the
    // device, and connecting to an IPv6 address is refused with a reason.
    static constexpr bool kReachesIpv6 = false;

    // Starts connecting to one peer; a `connected` event follows when it answers.
    bool connect(const NetAddress& to, const NetLimits& limits, std::string& error);
    // Ends the endpoint and every peer at once.
    void close();
    // Ends every peer once what was sent to it has arrived and it has said goodbye, then the
    // endpoint; at most `seconds` later it ends anyway. Polling goes on meanwhile (also while the
    // program shuts down, within the same bound); nothing more is reported to the game.
    void close_gracefully(double seconds);
    // Open and not closing.
    bool open() const;
    bool closing() const;
    // The port the endpoint is bound to (after listen or connect), 0 when closed.
    uint16_t port() const;

    // Sends bytes to a peer: reliable ones arrive once and in order; unreliable ones may be lost.
    bool send(PeerId peer, const std::vector<uint8_t>& bytes, bool reliable);
    // Drops a peer at once; no `disconnected` event follows for it.
    void drop(PeerId peer);
    // Ends a peer once what was sent to it has arrived (a last word); no event follows for it.
    void disconnect_after_sending(PeerId peer);
    bool connected(PeerId peer) const;
    std::string peer_address(PeerId peer) const;

    // What arrived since the last call, oldest first.
    std::vector<NetEvent> take_events();
    // Polls now (the frame loop does it each frame); sends what is queued.
    void poll();

    void begin_frame() override { poll(); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cs
