#pragma once
// Picture files made in memory for tests: a PNG or JPEG of one colour, and a PNG header that
// claims any size over a tiny body.

#include <stb/stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cs::testing {

namespace detail {
inline void append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
inline std::vector<unsigned char> fill(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<unsigned char> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
    return px;
}
inline uint32_t crc32(const std::string& s) {
    uint32_t c = 0xffffffffu;
    for (unsigned char byte : s) {
        c ^= byte;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}
inline void put32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
}  // namespace detail

inline std::string png_bytes(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::string out;
    auto px = detail::fill(w, h, r, g, b);
    stbi_write_png_to_func(detail::append, &out, w, h, 4, px.data(), w * 4);
    return out;
}

inline std::string jpeg_bytes(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::string out;
    auto px = detail::fill(w, h, r, g, b);
    stbi_write_jpg_to_func(detail::append, &out, w, h, 4, px.data(), 90);
    return out;
}

// The signature and a header chunk claiming w x h pixels, then nothing.
inline std::string png_header_claiming(uint32_t w, uint32_t h) {
    std::string ihdr = "IHDR";
    detail::put32(ihdr, w);
    detail::put32(ihdr, h);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    std::string out = "\x89PNG\r\n\x1a\n";
    detail::put32(out, 13);
    out += ihdr;
    detail::put32(out, detail::crc32(ihdr));
    return out;
}

}  // namespace cs::testing
