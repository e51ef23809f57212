#include "engine/net/network.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace cs {

namespace {
// ENet keeps global state: initialised with the first endpoint, released with the last.
int g_users = 0;
bool acquire_enet() {
    if (g_users == 0 && enet_initialize() != 0) return false;
    ++g_users;
    return true;
}
void release_enet() {
    if (--g_users == 0) enet_deinitialize();
}
constexpr size_t kChannels = 2;  // 0 reliable, 1 unreliable
}  // namespace

namespace {

bool host_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A host name or IPv4 address: letters, digits, "-", "." and "_", starting with a letter or digit.
bool host_name_ok(const std::string& h) {
    return !h.empty() && h.size() <= kMaxHostLength && host_name_char(h.front()) && h.front() != '-' &&
           h.front() != '.' && h.front() != '_' && std::all_of(h.begin(), h.end(), host_name_char);
}

// An IPv6 address: hex digits, ":" and "." (an IPv4 tail), then an optional "%zone".
bool ipv6_ok(const std::string& h) {
    if (h.empty() || h.size() > kMaxHostLength || h.find(':') == std::string::npos) return false;
    size_t zone = h.find('%');
    std::string_view address = std::string_view(h).substr(0, zone);
    if (address.empty() || !std::all_of(address.begin(), address.end(), [](char c) { return hex_digit(c) || c == ':' || c == '.'; }))
        return false;
    if (zone == std::string::npos) return true;
    std::string_view name = std::string_view(h).substr(zone + 1);
    return !name.empty() && std::all_of(name.begin(), name.end(), host_name_char);
}

}  // namespace

bool parse_net_address(const std::string& text, uint16_t default_port, NetAddress& out, std::string& error) {
    std::string host = text, port;
    bool has_port = false, ipv6 = false;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos) {
            error = "an address that opens \"[\" must close it";
            return false;
        }
        host = text.substr(1, close - 1);
        ipv6 = true;
        if (close + 1 < text.size()) {
            if (text[close + 1] != ':') {
                error = "expected \":PORT\" after the address";
                return false;
            }
            port = text.substr(close + 2);
            has_port = true;
        }
    } else if (std::count(text.begin(), text.end(), ':') > 1) {
        // A bare IPv6 address, which takes the default port (with a port it goes in brackets).
        ipv6 = true;
    } else if (size_t colon = text.find(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        has_port = true;
    }
    if (host.empty()) {
        error = "no host in the address";
        return false;
    }
    if (ipv6 ? !ipv6_ok(host) : !host_name_ok(host)) {
        error = ipv6 ? "not an IPv6 address (hex digits and \":\", e.g. [fd00::5]:27650)"
                     : host.size() > kMaxHostLength
                         ? fmt::format("a host name is at most {} characters", kMaxHostLength)
                         : "a host is a name or a number such as 192.168.1.20 (letters, digits, \"-\" and \".\")";
        return false;
    }
    uint16_t p = default_port;
    if (has_port) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
            error = "the port must be a number from 1 to 65535";
            return false;
        }
        p = static_cast<uint16_t>(value);
    }
    out.host = host;
    out.port = p;
    return true;
}

std::string format_net_address(const NetAddress& a) {
    return a.host.find(':') != std::string::npos ? fmt::format("[{}]:{}", a.host, a.port)
                                                 : fmt::format("{}:{}", a.host, a.port);
}

std::vector<std::string> local_network_addresses() {
    std::vector<std::string> v4, v6;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (i->ifa_addr->sa_family == AF_INET) {
            sockaddr_in a;
            std::memcpy(&a, i->ifa_addr, sizeof a);
            if ((ntohl(a.sin_addr.s_addr) >> 24) == 127) continue;
            if (inet_ntop(AF_INET, &a.sin_addr, text, sizeof text)) v4.emplace_back(text);
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            sockaddr_in6 a;
            std::memcpy(&a, i->ifa_addr, sizeof a);
            // Link-local addresses (fe80::/10) need a zone to be reached and are left out.
            if (IN6_IS_ADDR_LINKLOCAL(&a.sin6_addr) || IN6_IS_ADDR_LOOPBACK(&a.sin6_addr)) continue;
            if (inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text)) v6.emplace_back(text);
        }
    }
    freeifaddrs(list);
    std::vector<std::string> out;
    for (auto* family : {&v4, &v6})
        for (std::string& a : *family)
            if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(std::move(a));
    return out;
}

struct Network::Impl {
    ENetHost* host = nullptr;
    bool have_enet = false;
    PeerId next_id = 1;
    std::map<PeerId, ENetPeer*> peers;
    std::vector<NetEvent> events;

    PeerId id_of(ENetPeer* p) const { return static_cast<PeerId>(reinterpret_cast<uintptr_t>(p->data)); }
    ENetPeer* peer(PeerId id) const {
        auto it = peers.find(id);
        return it == peers.end() ? nullptr : it->second;
    }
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
            have_enet = true;
        }
        host = enet_host_create(bind, bind ? limits.max_peers : 1, kChannels, 0, 0);
        if (!host) {
            error = bind ? "cannot listen on that port (in use?)" : "cannot open a network endpoint";
            return false;
        }
        host->maximumPacketSize = limits.max_packet_bytes;
        timeout_ms = limits.timeout_ms;
        return true;
    }
    uint32_t timeout_ms = 5000;
    PeerId adopt(ENetPeer* p) {
        PeerId id = next_id++;
        p->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        peers[id] = p;
        enet_peer_timeout(p, 0, timeout_ms, timeout_ms);
        return id;
    }
};

Network::Network(World&) : impl_(std::make_unique<Impl>()) {}

Network::~Network() {
    close();
    if (impl_->have_enet) release_enet();
}

bool Network::listen(uint16_t port, const NetLimits& limits, std::string& error) {
    ENetAddress a{};
    a.host = ENET_HOST_ANY;
    a.port = port;
    return impl_->start(&a, limits, error);
}

bool Network::connect(const NetAddress& to, const NetLimits& limits, std::string& error) {
    if (!impl_->start(nullptr, limits, error)) return false;
    ENetAddress a{};
    if (to.host.find(':') != std::string::npos) {
        error = "IPv6 addresses cannot be joined: the game's network reaches IPv4 addresses only";
        close();
        return false;
    }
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
    if (!impl_->host) return;
    for (auto& [id, p] : impl_->peers) enet_peer_disconnect_now(p, 0);
    impl_->peers.clear();
    enet_host_flush(impl_->host);
    enet_host_destroy(impl_->host);
    impl_->host = nullptr;
    impl_->events.clear();
}

bool Network::open() const { return impl_->host != nullptr; }

uint16_t Network::port() const { return impl_->host ? impl_->host->address.port : 0; }

bool Network::send(PeerId id, const std::vector<uint8_t>& bytes, bool reliable) {
    ENetPeer* p = impl_->peer(id);
    if (!p || p->state != ENET_PEER_STATE_CONNECTED) return false;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!packet) return false;
    if (enet_peer_send(p, reliable ? 0 : 1, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void Network::drop(PeerId id) {
    ENetPeer* p = impl_->peer(id);
    if (!p) return;
    impl_->peers.erase(id);
    p->data = nullptr;
    enet_peer_disconnect_now(p, 0);
    if (impl_->host) enet_host_flush(impl_->host);
}

void Network::disconnect_after_sending(PeerId id) {
    ENetPeer* p = impl_->peer(id);
    if (!p) return;
    impl_->peers.erase(id);
    p->data = nullptr;
    enet_peer_disconnect_later(p, 0);
    if (impl_->host) enet_host_flush(impl_->host);
}

bool Network::connected(PeerId id) const {
    ENetPeer* p = impl_->peer(id);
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
    out.swap(impl_->events);
    return out;
}

void Network::poll() {
    if (!impl_->host) return;
    ENetEvent e;
    // Never waits: whatever is there now, then back to the frame.
    while (impl_->host && enet_host_service(impl_->host, &e, 0) > 0) {
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            PeerId id = impl_->id_of(e.peer);
            if (id == 0) id = impl_->adopt(e.peer);  // a peer that connected to us
            impl_->events.push_back({NetEvent::Kind::connected, id, {}});
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            PeerId id = impl_->id_of(e.peer);
            if (id != 0 && impl_->peers.count(id))
                impl_->events.push_back(
                    {NetEvent::Kind::received, id, std::vector<uint8_t>(e.packet->data, e.packet->data + e.packet->dataLength)});
            enet_packet_destroy(e.packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            PeerId id = impl_->id_of(e.peer);
            if (id != 0 && impl_->peers.erase(id)) impl_->events.push_back({NetEvent::Kind::disconnected, id, {}});
            e.peer->data = nullptr;
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (impl_->host) enet_host_flush(impl_->host);
}

}  // namespace cs
