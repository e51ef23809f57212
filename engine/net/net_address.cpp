/*
 * Turns typed text into a host and port, turns such a pair back into text, and lists the addresses
 * this device has on its interfaces. Parsing first splits the text by its shape (brackets, several
 * colons, one colon or none), then checks the host by the rule for its kind, then the port. The
 * result is written after every check has passed, so a failed parse gives a reason and leaves the
 * caller's address as it was. Names are checked for form and not looked up.
 */
#include "engine/net/net_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

namespace cs {

namespace {

bool host_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A host name or IPv4 address: letters, digits, "-", "." and "_", starting with a letter or digit.
bool host_name_ok(const std::string& h) {
    // The empty test comes first because front() needs a character. A mark may not lead: "-lan"
    // fails, "lan-1" passes.
    return !h.empty() && h.size() <= kMaxHostLength && host_name_char(h.front()) && h.front() != '-' &&
           h.front() != '.' && h.front() != '_' && std::all_of(h.begin(), h.end(), host_name_char);
}

// An IPv6 address: hex digits, ":" and "." (an IPv4 tail), then an optional "%zone".
bool ipv6_ok(const std::string& h) {
    if (h.empty() || h.size() > kMaxHostLength || h.find(':') == std::string::npos) return false;
    size_t zone = h.find('%');
    // Without a zone, `zone` is npos and substr takes the whole text; "fe80::1%eth0" gives
    // "fe80::1".
    std::string_view address = std::string_view(h).substr(0, zone);
    if (address.empty() || !std::all_of(address.begin(), address.end(), [](char c) { return hex_digit(c) || c == ':' || c == '.'; }))
        return false;
    // The form itself: eight groups at most, one "::", an IPv4 tail only at the end.
    in6_addr parsed{};
    // inet_pton needs a null-terminated string, hence the copy of the address part.
    if (inet_pton(AF_INET6, std::string(address).c_str(), &parsed) != 1) return false;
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
        // In "[fd00::5]:27650" `close` is 8: the host is the 7 characters from 1, and the port
        // text starts at 10.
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
    } else if (size_t colons = static_cast<size_t>(std::count(text.begin(), text.end(), ':')); colons > 1) {
        // A bare IPv6 address, which takes the default port (with a port it goes in brackets).
        // A name or IPv4 address before the first ":" is one with a port and something more.
        const std::string before = text.substr(0, text.find(':'));
        // "fe80::1" has "fe80" before its first colon and goes on, as does "::1" with nothing
        // there; "host:1:2" has letters outside hex and is told about its colons.
        if (before.find('.') != std::string::npos ||
            std::any_of(before.begin(), before.end(), [](char c) { return !hex_digit(c); })) {
            error = fmt::format("\"{}\" has {} \":\"; a name or IPv4 address takes one, before its port "
                                "(an IPv6 address goes in brackets: [v6]:port)",
                                text, colons);
            return false;
        }
        ipv6 = true;
    } else if (size_t colon = text.find(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        // "host:" leaves an empty port with `has_port` set, which the port check refuses instead
        // of falling back to the default.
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
        // from_chars stops at the first character that is no digit, so "80x" ends short of the
        // text and fails. The value is wider than a port, so 65536 is seen as too large before it
        // is narrowed.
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
    // The parser lets a colon into a host for IPv6 alone, so a colon tells the kinds apart.
    return a.host.find(':') != std::string::npos ? fmt::format("[{}]:{}", a.host, a.port)
                                                 : fmt::format("{}:{}", a.host, a.port);
}

std::vector<std::string> local_network_addresses() {
    // Kept apart so that IPv4 comes first, whatever order the interfaces are listed in.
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
    // An address found on two interfaces is kept once, at its first place.
    for (auto* family : {&v4, &v6})
        for (std::string& a : *family)
            if (std::find(out.begin(), out.end(), a) == out.end()) out.push_back(std::move(a));
    return out;
}

}  // namespace cs
