#pragma once
// Network addresses as players type them and games show them: "host", "host:port", "[v6]:port"
// or a bare IPv6 address; and this device's own addresses on its networks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cs {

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

}  // namespace cs
