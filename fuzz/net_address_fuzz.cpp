// Arbitrary text as a typed or saved address: the reader must never crash or read out of bounds,
// a refusal always says why, and whatever it accepts is a valid host that formats back to the
// same host and port.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/net/net_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    cs::NetAddress a;
    std::string why;
    if (!cs::parse_net_address(text, 27650, a, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (a.host.empty() || a.host.size() > cs::kMaxHostLength || a.port == 0) std::abort();
    for (char c : a.host)
        if (c < 33 || c > 126 || c == '/' || c == '[' || c == ']') std::abort();
    cs::NetAddress again;
    if (!cs::parse_net_address(cs::format_net_address(a), 1, again, why)) std::abort();
    if (again.host != a.host || again.port != a.port) std::abort();
    return 0;
}
