/*
 * The bytes go through checks ordered from cheap to costly: signature, byte count, header,
 * declared area, and only then the full decode. A failed step fills `error` and returns nullptr.
 * On success `error` keeps whatever the caller passed in, so the returned pointer tells the
 * outcome.
 */
#include "engine/platform/picture_decoder.h"

#include <stb/stb_image.h>

#include <climits>
#include <cstring>

#include <fmt/format.h>

namespace cs {

namespace {

// Only the formats thumbnails come in; the decoder's rarer formats are never reached.
bool is_png(std::string_view b) { return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool is_jpeg(std::string_view b) { return b.size() >= 3 && std::memcmp(b.data(), "\xff\xd8\xff", 3) == 0; }

}  // namespace

std::shared_ptr<const Texture> decode_picture(std::string_view bytes, int64_t max_pixels, std::string& error) {
    if (!is_png(bytes) && !is_jpeg(bytes)) {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "the picture file is too large";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &channels) || w <= 0 || h <= 0) {
        error = fmt::format("damaged picture ({})", stbi_failure_reason() ? stbi_failure_reason() : "no header");
        return nullptr;
    }
    // Both sides are widened before multiplying: 65536 x 65536 is 4294967296, which a 32-bit int
    // cannot hold. A picture of exactly max_pixels passes.
    if (static_cast<int64_t>(w) * static_cast<int64_t>(h) > max_pixels) {
        error = fmt::format("the picture is {} x {} pixels, more than the {} allowed", w, h, max_pixels);
        return nullptr;
    }
    int dw = 0, dh = 0;
    // The final 4 asks for RGBA whatever the file holds, so the copy below counts four bytes a
    // pixel; `channels` receives the file's own count.
    stbi_uc* px = stbi_load_from_memory(data, size, &dw, &dh, &channels, 4);
    if (!px) {
        error = fmt::format("damaged picture ({})", stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    std::vector<uint8_t> rgba(px, px + static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4);
    stbi_image_free(px);
    auto t = Texture::make(dw, dh, std::move(rgba));
    if (!t) error = "damaged picture (no pixels)";
    return t;
}

}  // namespace cs
