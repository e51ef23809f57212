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

namespace cs {

using PeerId = uint32_t;

struct NetEvent {
    enum class Kind { connected, received, disconnected };
    Kind kind = Kind::received;
    PeerId peer = 0;
    std::vector<uint8_t> data;  // received only
};

struct NetAddress {
    std::string host;
    uint16_t port = 0;
};

// A host name is at most this long (the limit of names on a network).
constexpr size_t kMaxHostLength = 253;

// "host", "host:port", "[v6]:port" or a bare IPv6 address; the port defaults to `default_port`.
// A host is a name or IPv4 address (letters, digits, "-", "." and "_") or, in brackets or bare,
// an IPv6 address. False with a reason when the text is not an address.
bool parse_net_address(const std::string& text, uint16_t default_port, NetAddress& out, std::string& error);
// "host:port", or "[v6]:port" for an IPv6 host: what parse_net_address reads back.
std::string format_net_address(const NetAddress& address);

// This device's addresses on its networks: the IPv4 ones (loopback left out) first, then the
// IPv6 ones other than loopback and link-local; empty when there is no network.
std::vector<std::string> local_network_addresses();

struct NetLimits {
    size_t max_peers = 4;
    size_t max_packet_bytes = 64 * 1024;  // larger packets are refused by the transport itself
    uint32_t timeout_ms = 5000;           // a silent peer counts as gone after this
};

class Network : public Service {
public:
    explicit Network(World& world);
    ~Network() override;

    // Listens on every address of this device at `port` (0: any free port). False with a reason.
    bool listen(uint16_t port, const NetLimits& limits, std::string& error);
    // The transport reaches IPv4 addresses only: listening takes every IPv4 address of the
    // device, and connecting to an IPv6 address is refused with a reason.
    static constexpr bool kReachesIpv6 = false;

    // Starts connecting to one peer; a `connected` event follows when it answers.
    bool connect(const NetAddress& to, const NetLimits& limits, std::string& error);
    // Ends the endpoint and every peer at once.
    void close();
    bool open() const;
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
