#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/world.h"
#include "engine/net/byte_stream.h"
#include "engine/net/network.h"

namespace cs {
namespace {

// The transport reaches IPv4 only: an IPv6 address is refused with a reason, never sent to.
TEST(Network, ConnectingToAnIpv6AddressIsRefusedWithAReason) {
    World w;
    Network& n = w.service<Network>();
    std::string error;
    EXPECT_FALSE(n.connect({"::1", 7000}, {}, error));
    EXPECT_NE(error.find("IPv4"), std::string::npos) << error;
    // A refused connect must leave the network closed, not half open.
    EXPECT_FALSE(n.open());
}

TEST(ByteStream, ReadsWhatWasWrittenAndTurnsBadPastTheEnd) {
    ByteWriter w;
    w.u8(7);
    w.u16(0xBEEF);
    w.u32(0xDEADBEEF);
    w.i32(-5);
    w.f32(2.5f);
    w.text("knight");
    ByteReader r(w.bytes());
    EXPECT_EQ(r.u8(), 7);
    EXPECT_EQ(r.u16(), 0xBEEF);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.i32(), -5);
    EXPECT_EQ(r.f32(), 2.5f);
    EXPECT_EQ(r.text(), "knight");
    EXPECT_TRUE(r.done());
    // Reading past the end gives 0 and marks the reader bad, so callers can read a whole message
    // and check ok() once afterwards.
    EXPECT_EQ(r.u8(), 0);
    EXPECT_FALSE(r.ok());

    ByteWriter nan;
    nan.u32(0x7FC00000);  // a NaN
    ByteReader rn(nan.bytes());
    rn.f32();
    // All four bytes were there, so it is the value itself that turns the reader bad.
    EXPECT_FALSE(rn.ok());

    const uint8_t long_text[] = {200, 'a', 'b'};  // says 200 bytes, has 2
    ByteReader rt(long_text, sizeof long_text);
    EXPECT_EQ(rt.text(), "");
    EXPECT_FALSE(rt.ok());
}

// Polls both ends until `done` holds or two seconds pass.
template <class F>
bool pump(Network& a, Network& b, F done) {
    // A steady clock keeps the deadline right if the system time is changed during the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        a.poll();
        b.poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(Network, ConnectsSendsInOrderAndSeesADrop) {
    World wa, wb;
    Network host(wa), client(wb);
    NetLimits limits;
    limits.timeout_ms = 2000;
    std::string error;
    // Port 0 lets the system pick a free port, so the client has to ask the host which one it got.
    ASSERT_TRUE(host.listen(0, limits, error)) << error;
    ASSERT_NE(host.port(), 0);
    ASSERT_TRUE(client.connect({"127.0.0.1", host.port()}, limits, error)) << error;

    std::vector<NetEvent> at_host, at_client;
    auto take = [&] {
        for (auto& e : host.take_events()) at_host.push_back(std::move(e));
        for (auto& e : client.take_events()) at_client.push_back(std::move(e));
    };
    ASSERT_TRUE(pump(host, client, [&] {
        take();
        return !at_host.empty() && !at_client.empty();
    }));
    ASSERT_EQ(at_host[0].kind, NetEvent::Kind::connected);
    ASSERT_EQ(at_client[0].kind, NetEvent::Kind::connected);
    // Each side has its own id for the other: the host's event names the client, the client's
    // event names the host.
    const PeerId to_host = at_client[0].peer, to_client = at_host[0].peer;
    EXPECT_FALSE(host.peer_address(to_client).empty());

    for (uint8_t i = 0; i < 20; ++i) ASSERT_TRUE(client.send(to_host, {i, 1, 2}, true));
    // Loses nothing of the 20 messages, as the list is filled only by take(), which runs next
    // inside pump.
    at_host.clear();
    ASSERT_TRUE(pump(host, client, [&] {
        take();
        return at_host.size() >= 20;
    }));
    for (uint8_t i = 0; i < 20; ++i) {
        EXPECT_EQ(at_host[i].kind, NetEvent::Kind::received);
        EXPECT_EQ(at_host[i].data, (std::vector<uint8_t>{i, 1, 2}));
    }

    // A dropped peer is gone at once on this side and is told so on the other.
    at_client.clear();
    host.drop(to_client);
    EXPECT_FALSE(host.connected(to_client));
    EXPECT_FALSE(host.send(to_client, {1}, true));
    ASSERT_TRUE(pump(host, client, [&] {
        take();
        return !at_client.empty();
    }));
    EXPECT_EQ(at_client.back().kind, NetEvent::Kind::disconnected);
    // Once the client has seen the disconnect, its own id for the host no longer accepts sends.
    EXPECT_FALSE(client.send(to_host, {1}, true));
}

// A game that began to connect and froze (its half of the handshake never comes) holds a slot
// only for the timeout: another game gets in soon after, not after the transport's 30 s.
TEST(Network, AHalfMadeConnectionFreesItsSlotWithinTheTimeout) {
    World wa, wb, wc;
    Network host(wa), frozen(wb), next(wc);
    NetLimits limits;
    limits.max_peers = 1;
    limits.timeout_ms = 300;
    std::string error;
    ASSERT_TRUE(host.listen(0, limits, error)) << error;
    ASSERT_TRUE(frozen.connect({"127.0.0.1", host.port()}, limits, error)) << error;
    frozen.poll();  // its request goes out; it is never polled again
    for (int i = 0; i < 20; ++i) {
        host.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    NetLimits patient = limits;
    patient.timeout_ms = 5000;  // the next game keeps trying
    ASSERT_TRUE(next.connect({"127.0.0.1", host.port()}, patient, error)) << error;
    bool in = false;
    EXPECT_TRUE(pump(host, next, [&] {
        for (const NetEvent& e : host.take_events()) in = in || e.kind == NetEvent::Kind::connected;
        next.take_events();
        return in;
    }));
}

TEST(Network, RefusesAPortInUseWithAReason) {
    World wa, wb;
    Network a(wa), b(wb);
    std::string error;
    ASSERT_TRUE(a.listen(0, {}, error)) << error;
    EXPECT_FALSE(b.listen(a.port(), {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(b.open());
}

}  // namespace
}  // namespace cs
