/*
 * Checks the conversion between address text and a host and port in both directions. Each text
 * goes through parse_net_address with a default port; on success the tests look at the NetAddress
 * it filled, on failure at the error message. format_net_address is held to the same parser by
 * reading its output back. The last test runs on the addresses of the machine at hand, so it
 * checks properties of the list instead of fixed values, and an empty list passes.
 */
#include "engine/net/net_address.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cs {
namespace {

TEST(NetAddress, ParsesHostsAndPorts) {
    struct Case {
        const char* text;
        // When this is false, host and port in the row are filler: the loop compares them only for
        // accepted texts.
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 7000},
        {"127.0.0.1:9000", true, "127.0.0.1", 9000},
        {"localhost:1", true, "localhost", 1},
        {"[::1]:65535", true, "::1", 65535},
        {"[::1]", true, "::1", 7000},
        {"", false, "", 0},
        {":9000", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:12x", false, "", 0},
        {"[::1", false, "", 0},
        {"[::1]9000", false, "", 0},
        // A bare IPv6 address takes the default port; with a port it goes in brackets.
        {"::1", true, "::1", 7000},
        {"fd00::5", true, "fd00::5", 7000},
        {"[fe80::1%eth0]:80", true, "fe80::1%eth0", 80},
        {"gaming-pc.local", true, "gaming-pc.local", 7000},
        {"my_box:27650", true, "my_box", 27650},
        // Not hosts: what the address field or a store could hand over.
        {"host name", false, "", 0},
        {"-host", false, "", 0},
        {"host/path:80", false, "", 0},
        {"[::g]", false, "", 0},
        {"[1.2.3.4]", false, "", 0},
        {"[::1%]", false, "", 0},
        {"1.2.3.4\n", false, "", 0},
        {"127.0.0.1:27650:1", false, "", 0},
        {"box:80:1", false, "", 0},
        {"1:2:3:4:5:6:7:8:9", false, "", 0},
        {"::1::2", false, "", 0},
        {"[1::2.3.4.5:6]", false, "", 0},
        {"::ffff:1.2.3.4", true, "::ffff:1.2.3.4", 7000},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a message left by an earlier row cannot satisfy the check for a
        // non-empty error.
        NetAddress a;
        std::string error;
        // 7000 stands in when the text names no port: "[::1]" gives 7000, "[::1]:65535" gives
        // 65535.
        EXPECT_EQ(parse_net_address(c.text, 7000, a, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a.host, c.host) << c.text;
            EXPECT_EQ(a.port, c.port) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

TEST(NetAddress, AnIpv4AddressWithTwoPortsIsToldApartFromAnIpv6One) {
    NetAddress a;
    std::string error;
    ASSERT_FALSE(parse_net_address("127.0.0.1:27650:1", 7000, a, error));
    EXPECT_NE(error.find("has 2 \":\""), std::string::npos) << error;
    EXPECT_EQ(error.find("not an IPv6 address"), std::string::npos) << error;
}

TEST(NetAddress, HostsLongerThanANetworkNameAreRefusedAndFormattingReadsBack) {
    NetAddress a;
    std::string error;
    // The limit is inclusive: kMaxHostLength letters parse, one more fails.
    EXPECT_TRUE(parse_net_address(std::string(kMaxHostLength, 'a'), 1, a, error));
    EXPECT_FALSE(parse_net_address(std::string(kMaxHostLength + 1, 'a') + ":80", 1, a, error));
    EXPECT_NE(error.find("at most"), std::string::npos) << error;
    for (const NetAddress& given : {NetAddress{"192.168.1.20", 27650}, NetAddress{"fd00::5", 80}, NetAddress{"box", 1}}) {
        std::string text = format_net_address(given);
        // The default 9 matches none of the given ports, so a port lost in formatting would show
        // up as 9.
        ASSERT_TRUE(parse_net_address(text, 9, a, error)) << text;
        EXPECT_EQ(a.host, given.host);
        EXPECT_EQ(a.port, given.port);
    }
    // Without brackets, "fd00::5:80" would itself read as a bare IPv6 address.
    EXPECT_EQ(format_net_address({"fd00::5", 80}), "[fd00::5]:80");
}

// The device's own addresses: IPv4 ones first, none of them loopback or IPv6 link-local.
TEST(NetAddress, LocalAddressesLeaveOutLoopbackAndLinkLocalAndPutIpv4First) {
    std::vector<std::string> all = local_network_addresses();
    bool seen_v6 = false;
    for (const std::string& a : all) {
        SCOPED_TRACE(a);
        NetAddress parsed;
        std::string error;
        EXPECT_TRUE(parse_net_address(a, 1, parsed, error)) << error;
        const bool v6 = a.find(':') != std::string::npos;
        // Tested before seen_v6 takes in this address, so only earlier entries count.
        EXPECT_FALSE(!v6 && seen_v6) << "an IPv4 address after an IPv6 one";
        seen_v6 = seen_v6 || v6;
        EXPECT_NE(a.rfind("127.", 0), 0u);
        EXPECT_NE(a, "::1");
        EXPECT_NE(a.rfind("fe80", 0), 0u);
        EXPECT_EQ(std::count(all.begin(), all.end(), a), 1);
    }
}

}  // namespace
}  // namespace cs
