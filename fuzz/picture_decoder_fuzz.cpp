// Any bytes as a downloaded thumbnail: decoded or refused, and a decoded one is never larger
// than the pixel limit and has exactly its pixels.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int64_t kLimit = 512 * 512;
    std::string error;
    auto t = cs::decode_picture(std::string_view(reinterpret_cast<const char*>(data), size), kLimit, error);
    if (t) {
        const int64_t pixels = static_cast<int64_t>(t->width) * t->height;
        if (pixels <= 0 || pixels > kLimit || t->rgba.size() != static_cast<size_t>(pixels) * 4) std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
