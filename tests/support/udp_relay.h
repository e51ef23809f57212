#pragma once
// A UDP relay on loopback for tests of two games over a poor network: what one side sends to the
// relay's port reaches the other `delay_ms` later, and each datagram is lost with probability
// `loss`, in both directions. It serves one client and is pumped by hand from the test's loop.

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace cs::test {

class UdpRelay {
public:
    // Listens on 127.0.0.1:`listen_port` and relays to 127.0.0.1:`target_port`.
    UdpRelay(int listen_port, int target_port, int delay_ms, double loss, uint32_t seed);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    bool ok() const { return front_ >= 0 && back_ >= 0; }
    // Takes what arrived and sends what is due; never waits.
    void pump();

    uint64_t relayed() const { return relayed_; }
    // The port of the client last heard from (0 before any).
    int client_port() const;
    uint64_t lost() const { return lost_; }

private:
    struct Datagram {
        double due;
        bool to_target;
        std::vector<uint8_t> bytes;
    };
    void take(int fd, bool to_target);
    int front_ = -1;  // faces the client
    int back_ = -1;   // faces the target
    sockaddr_in client_{};
    bool have_client_ = false;
    sockaddr_in target_{};
    double delay_;
    double loss_;
    std::mt19937 random_;
    std::deque<Datagram> queue_;
    uint64_t relayed_ = 0, lost_ = 0;
};

// Sends one datagram to 127.0.0.1:`port` from a socket of its own (noise beside a link).
void send_datagram(int port, const std::vector<uint8_t>& bytes);

}  // namespace cs::test
