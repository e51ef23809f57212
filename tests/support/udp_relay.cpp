/*
 * Passes datagrams between a client and a target port, holding them for a fixed delay and dropping
 * some at random. pump does the work: take drains both sockets into one queue stamped with due
 * times, then whatever is due leaves from the front. Replies go out through front_, so the client
 * sees them come from the port it sent to. Nothing moves between pumps, so pumping rarely adds to
 * the delay.
 */
#include "support/udp_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace cs::test {

namespace {
double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}
// Port 0 lets the system pick a free port, as the constructor does for back_.
int udp_socket(int bind_port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a = loopback(bind_port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    // Without this, recvfrom in take would block the test once the socket is empty.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}
}  // namespace

UdpRelay::UdpRelay(int listen_port, int target_port, int delay_ms, double loss, uint32_t seed)
    : target_(loopback(target_port)), delay_(delay_ms / 1000.0), loss_(loss), random_(seed) {
    front_ = udp_socket(listen_port);
    back_ = udp_socket(0);
}

UdpRelay::~UdpRelay() {
    if (front_ >= 0) close(front_);
    if (back_ >= 0) close(back_);
}

void UdpRelay::take(int fd, bool to_target) {
    std::uniform_real_distribution<double> chance(0, 1);
    // At most a bounded number per pump, so a flood cannot hold the test's loop.
    for (int i = 0; i < 256; ++i) {
        // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut
        // short.
        uint8_t buf[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) return;
        if (to_target) {
            // The latest sender becomes the client even if its datagram is then dropped; replies
            // already queued go to the new address.
            client_ = from;
            have_client_ = true;
        }
        // The draw lies in [0, 1), so a loss of 0 drops nothing and 1 drops everything.
        if (chance(random_) < loss_) {
            ++lost_;
            continue;
        }
        // One delay for both directions and a steady clock keep due times in queue order, so pump
        // need look only at the front.
        queue_.push_back({now_seconds() + delay_, to_target, std::vector<uint8_t>(buf, buf + n)});
    }
}

int UdpRelay::client_port() const { return have_client_ ? ntohs(client_.sin_port) : 0; }

void send_datagram(int port, const std::vector<uint8_t>& bytes) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    sockaddr_in to = loopback(port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    close(fd);
}

void UdpRelay::pump() {
    if (!ok()) return;
    take(front_, true);
    take(back_, false);
    // Read after both takes, so with a delay of 0 a datagram leaves in the pump that took it.
    const double t = now_seconds();
    while (!queue_.empty() && queue_.front().due <= t) {
        Datagram& d = queue_.front();
        if (d.to_target) {
            sendto(back_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
        } else if (have_client_) {
            sendto(front_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&client_), sizeof client_);
        }
        ++relayed_;
        queue_.pop_front();
    }
}

}  // namespace cs::test
