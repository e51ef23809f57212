/*
 * Runs one ENet host for the service: poll() takes what ENet has ready and queues it as events,
 * and take_events() hands the queue over. A peer's id lives both in the `peers` map and in the
 * ENet peer's `data` pointer, and the two must change together; null `data` marks a peer the game
 * has not met or has let go. A graceful close keeps the host alive in a second mode, in which
 * poll() serves the goodbyes and then closes. Arrivals, timeouts and the end of that close all
 * depend on poll() being called.
 */
#include "engine/net/network.h"

#include <enet/enet.h>

#include <chrono>
#include <map>
#include <thread>

#include "engine/core/log.h"

namespace cs {

namespace {
// ENet keeps global state: initialised with the first endpoint, released with the last.
int g_users = 0;
bool acquire_enet() {
    // A failed start leaves the count at 0, so a later endpoint tries again.
    if (g_users == 0 && enet_initialize() != 0) return false;
    ++g_users;
    return true;
}
void release_enet() {
    if (--g_users == 0) enet_deinitialize();
}
constexpr size_t kChannels = 2;  // 0 reliable, 1 unreliable
}  // namespace

struct Network::Impl {
    ENetHost* host = nullptr;
    bool have_enet = false;
    // Ids start at 1 because 0, read from null `data`, means no id.
    PeerId next_id = 1;
    std::map<PeerId, ENetPeer*> peers;
    std::vector<NetEvent> events;
    bool closing = false;
    std::chrono::steady_clock::time_point close_by;

    PeerId id_of(ENetPeer* p) const { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(p->data)); }
    ENetPeer* peer(PeerId id) const {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : it->second;
    }
    // A null `bind` makes a connecting endpoint, with a single peer slot and no fixed port;
    // otherwise there are `max_peers` slots.
    bool start(const ENetAddress* bind, const NetLimits& limits, std::string& error) {
        if (host) {
            error = "the network is already open";
            return false;
        }
        if (!have_enet) {
            if (!acquire_enet()) {
                error = "the network library could not start";
                return false;
            }
            // Stays set after close(), so reopening takes no second count; the destructor gives
            // the one count back.
            have_enet = true;
        }
        // The two zeros leave bandwidth unlimited in both directions.
        host = enet_host_create(bind, bind ? limits.max_peers : 1, kChannels, 0, 0);
        if (!host) {
            error = bind ? "cannot listen on that port (in use?)" : "cannot open a network endpoint";
            return false;
        }
        host->maximumPacketSize = limits.max_packet_bytes;
        timeout_ms = limits.timeout_ms;
        bound_timeouts();
        return true;
    }
    // Every peer slot times out at our bound, also one whose connection is still half made: a
    // game that tried to connect and went away must not hold its slot for the transport's
    // default of up to 30 s (after a frozen host, many such tries arrive at once).
    void bound_timeouts() {
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer& p = host->peers[i];
            // A 0 for the limit picks ENet's default; with minimum and maximum equal, the bound is
            // the same however the retries fall.
            if (p.timeoutMinimum != timeout_ms || p.timeoutMaximum != timeout_ms) enet_peer_timeout(&p, 0, timeout_ms, timeout_ms);
        }
    }
    uint32_t timeout_ms = 5000;
    // Gives a peer the next id and records it on both sides. Used for the peer we connect to and
    // for those that connect to us.
    PeerId adopt(ENetPeer* p) {
        PeerId id = next_id++;
        p->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        peers[id] = p;
        enet_peer_timeout(p, 0, timeout_ms, timeout_ms);
        return id;
    }
};

Network::Network(World&) : impl_(std::make_unique<Impl>()) {}

bool Network::available() { return true; }

Network::~Network() {
    // A goodbye under way gets the rest of its time: the other game hears it.
    while (impl_->closing && impl_->host) {
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close();
    if (impl_->have_enet) release_enet();
}

bool Network::listen(uint16_t port, const NetLimits& limits, std::string& error) {
    // A goodbye still under way is cut short, since start() refuses while a host exists. An
    // endpoint that is open and not closing stays as it is and the call fails.
    if (impl_->closing) close();
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = port;
    return impl_->start(&a, limits, error);
}

bool Network::connect(const NetAddress& to, const NetLimits& limits, std::string& error) {
    if (impl_->closing) close();
    // Past this point the host is ours, so each failure below closes it again; a failure here may
    // mean an endpoint was already open, which must stay.
    if (!impl_->start(nullptr, limits, error)) return false;
    ENetAddress a{};
    if (to.host.find(':') != std::string::npos) {
        error = "IPv6 addresses cannot be joined: the game's network reaches IPv4 addresses only";
        close();
        return false;
    }
    // A name is resolved here, and the call blocks until the resolver answers.
    if (enet_address_set_host(&a, to.host.c_str()) != 0) {
        error = "unknown host \"" + to.host + "\"";
        close();
        return false;
    }
    a.port = to.port;
    ENetPeer* p = enet_host_connect(impl_->host, &a, kChannels, 0);
    if (!p) {
        error = "cannot start the connection";
        close();
        return false;
    }
    // Its id is given now; the `connected` event comes when the other side answers.
    impl_->adopt(p);
    return true;
}

void Network::close() {
    impl_->closing = false;
    if (!impl_->host) return;
    for (auto& [id, p] : impl_->peers) enet_peer_disconnect_now(p, 0);
    // The pointers lead into the host's own peer array, so they go before the host does.
    impl_->peers.clear();
    enet_host_flush(impl_->host);
    enet_host_destroy(impl_->host);
    impl_->host = nullptr;
    // Events not taken yet are lost with the endpoint.
    impl_->events.clear();
}

void Network::close_gracefully(double seconds) {
    if (!impl_->host || impl_->closing) return;
    for (auto& [id, p] : impl_->peers) {
        // With no id left, whatever this peer still sends can no longer be matched to the game.
        p->data = nullptr;
        // One that never finished connecting has nothing to hear.
        if (p->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_later(p, 0);
        else enet_peer_reset(p);
    }
    impl_->peers.clear();
    impl_->events.clear();
    impl_->closing = true;
    // With `seconds` at 0 the bound has passed by the next poll(), which serves once and closes.
    impl_->close_by = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    enet_host_flush(impl_->host);
}

bool Network::open() const { return impl_->host != nullptr && !impl_->closing; }

bool Network::closing() const { return impl_->closing; }

uint16_t Network::port() const { return impl_->host ? impl_->host->address.port : 0; }

bool Network::send(PeerId id, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPeer* p = impl_->peer(id);
    if (!p || p->state != ENET_PEER_STATE_CONNECTED) return false;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    // Reliable and unreliable packets go on separate channels because ENet orders within a
    // channel: an unreliable one would otherwise wait behind a reliable one being resent.
    if (enet_peer_send(p, reliable ? 0 : 1, packet) != 0) {
        // ENet owns the packet once it is queued; after a failed send it is still ours to free.
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void Network::drop(PeerId id) {
    ENetPeer* p = impl_->peer(id);
    if (!p) return;
    impl_->peers.erase(id);
    // The slot can be taken by a newcomer, which would pass for the old id if `data` kept it.
    p->data = nullptr;
    enet_peer_disconnect_now(p, 0);
    if (impl_->host) enet_host_flush(impl_->host);
}

void Network::disconnect_after_sending(PeerId id) {
    ENetPeer* p = impl_->peer(id);
    if (!p) return;
    impl_->peers.erase(id);
    p->data = nullptr;
    // The peer stays with ENet until its queue is delivered. Its later disconnect reads as id 0,
    // so poll() reports nothing.
    enet_peer_disconnect_later(p, 0);
    if (impl_->host) enet_host_flush(impl_->host);
}

bool Network::connected(PeerId id) const {
    ENetPeer* p = impl_->peer(id);
    // False between connect() and the other side's answer, though the id is already known.
    return p && p->state == ENET_PEER_STATE_CONNECTED;
}

std::string Network::peer_address(PeerId id) const {
    ENetPeer* p = impl_->peer(id);
    if (!p) return {};
    char ip[64] = {};
    if (enet_address_get_host_ip(&p->address, ip, sizeof ip) != 0) return {};
    return std::string(ip) + ":" + std::to_string(p->address.port);
}

std::vector<NetEvent> Network::take_events() {
    std::vector<NetEvent> out;
    // The swap leaves the queue empty and hands the events over without copying them.
    out.swap(impl_->events);
    return out;
}

void Network::poll() {
    if (!impl_->host) return;
    if (impl_->closing) {
        // Serve the goodbyes until every peer has gone, or the time is up.
        ENetEvent e;
        while (impl_->host && enet_host_service(impl_->host, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        bool left = false;
        // Looks at every slot and not at `peers`, which is empty by now; this also waits for peers
        // let go by disconnect_after_sending().
        for (size_t i = 0; i < impl_->host->peerCount; ++i)
            left = left || impl_->host->peers[i].state != ENET_PEER_STATE_DISCONNECTED;
        if (!left || std::chrono::steady_clock::now() >= impl_->close_by) close();
        return;
    }
    ENetEvent e;
    // Never waits: whatever is there now, then back to the frame.
    while (impl_->host && enet_host_service(impl_->host, &e, 0) > 0) {
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            PeerId id = impl_->id_of(e.peer);
            // A peer we connected to got its id in connect() and keeps it.
            if (id == 0) id = impl_->adopt(e.peer);  // a peer that connected to us
            impl_->events.push_back({NetEvent::Kind::connected, id, {}});
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            PeerId id = impl_->id_of(e.peer);
            if (id != 0 && impl_->peers.count(id))
                impl_->events.push_back(
                    {NetEvent::Kind::received, id, std::vector<uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength)});
            // The bytes were copied into the event, and a received packet is ours to free, also
            // when its peer is unknown.
            enet_packet_destroy(e.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            PeerId id = impl_->id_of(e.peer);
            // erase() returns 1 for a peer still listed, so each is reported gone once. An attempt
            // to connect that times out also ends here, with no `connected` before it.
            if (id != 0 && impl_->peers.erase(id)) impl_->events.push_back({NetEvent::Kind::disconnected, id, {}});
            e.peer->data = nullptr;
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (impl_->host) {
        impl_->bound_timeouts();  // a slot reset by the transport is back at its defaults
        enet_host_flush(impl_->host);
    }
}

}  // namespace cs
