// The network service in a browser: a page cannot send or take UDP, so there is no endpoint to
// open. Listening and connecting fail with the reason, and nothing ever arrives.
#include "engine/net/network.h"

namespace cs {

namespace {
constexpr const char* kNoNetwork = "a browser has no network game (it cannot send or receive UDP)";
}

struct Network::Impl {};

Network::Network(World&) : impl_(std::make_unique<Impl>()) {}
Network::~Network() = default;

bool Network::available() { return false; }

bool Network::listen(uint16_t, const NetLimits&, std::string& error) {
    error = kNoNetwork;
    return false;
}

bool Network::connect(const NetAddress&, const NetLimits&, std::string& error) {
    error = kNoNetwork;
    return false;
}

void Network::close() {}
void Network::close_gracefully(double) {}
bool Network::open() const { return false; }
bool Network::closing() const { return false; }
uint16_t Network::port() const { return 0; }
bool Network::send(PeerId, const std::vector<uint8_t>&, bool) { return false; }
void Network::drop(PeerId) {}
void Network::disconnect_after_sending(PeerId) {}
bool Network::connected(PeerId) const { return false; }
std::string Network::peer_address(PeerId) const { return {}; }
std::vector<NetEvent> Network::take_events() { return {}; }
void Network::poll() {}

}  // namespace cs
