// Arbitrary bytes into the decoder of the two-player battle's messages: it must never read out of
// bounds or crash, and whatever it accepts must encode back to the very same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/versus/versus_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cs::versus_net::Message m;
    std::string why;
    if (!cs::versus_net::decode(data, size, m, why)) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::vector<uint8_t> again = cs::versus_net::encode(m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
