#include "engine/platform/picture_decoder.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include <fmt/format.h>

namespace cs {

namespace {

// Only the formats thumbnails come in; the decoder's rarer formats are never reached.
bool is_png(std::string_view b) { return b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool is_jpeg(std::string_view b) { return b.size() >= 3 && std::memcmp(b.data(), "\xff\xd8\xff", 3) == 0; }

bool is_restart(unsigned char m) { return m >= 0xD0 && m <= 0xD7; }

// The decoder trusts a JPEG's Huffman tables: it builds each in arrays of 256 codes from the
// counts the file gives (a table of more codes writes past them), and it decodes a scan with
// whatever tables the scan names, defined or not (a table never defined is whatever memory held,
// and reading by it goes anywhere). Every table it would read and every scan it would decode,
// wherever it looks for markers (segment after segment, and after each scan's coded data), is
// checked here first. What is wrong, or empty.
std::string jpeg_tables_problem(std::string_view b) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
    auto at_or_zero = [&](size_t k) { return k < b.size() ? at(k) : static_cast<unsigned char>(0); };
    bool defined[2][4] = {};  // [DC, AC][table]
    bool progressive = false;
    size_t i = 2;  // after the start of the image
    while (i < b.size()) {
        // A marker: 0xFF (any number of them), then its code; other bytes between are skipped.
        if (at(i) != 0xFF) {
            ++i;
            continue;
        }
        while (i < b.size() && at(i) == 0xFF) ++i;
        if (i >= b.size()) break;
        const unsigned char m = at(i++);
        if (m == 0xD9) break;                                   // the end of the image
        if (m == 0x00 || m == 0x01 || is_restart(m)) continue;  // markers without a segment
        if (i + 2 > b.size()) break;
        const size_t length = static_cast<size_t>(at(i)) << 8 | at(i + 1);
        if (length < 2) break;  // the decoder stops there
        const size_t end = std::min(b.size(), i + length);
        if (m == 0xC2) progressive = true;
        if (m == 0xC4) {
            // The decoder reads a table that starts in the segment to its end, and zeros past the
            // end of the file.
            for (size_t p = i + 2; p < end;) {
                size_t codes = 0;
                for (size_t k = 1; k <= 16; ++k) codes += at_or_zero(p + k);
                if (codes > 256) return "a Huffman table of more than 256 codes";
                const unsigned char kind = at(p) >> 4, table = at(p) & 15;
                if (kind <= 1 && table <= 3) defined[kind][table] = true;
                p += 17 + codes;
            }
        }
        if (m == 0xDA) {
            // Which tables the scan decodes with: a first pass over the DC values uses the DC
            // tables, the AC values the AC tables, and a baseline scan both.
            const size_t count = at_or_zero(i + 2);
            const size_t spectral = i + 3 + 2 * count;
            const bool dc_scan = at_or_zero(spectral) == 0, refining = (at_or_zero(spectral + 2) >> 4) != 0;
            for (size_t c = 0; c < count; ++c) {
                const unsigned char tables = at_or_zero(i + 4 + 2 * c), dc = tables >> 4, ac = tables & 15;
                if (dc > 3 || ac > 3) continue;  // the decoder refuses those itself
                const bool needs_dc = progressive ? dc_scan && !refining : true;
                const bool needs_ac = progressive ? !dc_scan : true;
                if ((needs_dc && !defined[0][dc]) || (needs_ac && !defined[1][ac]))
                    return "a scan uses a Huffman table the picture never defines";
            }
        }
        i = end;
        if (m == 0xDA) {
            // The scan's coded data runs to the next marker: a coded 0xFF is followed by 0x00,
            // and the restart markers belong to the data.
            while (i + 1 < b.size() && !(at(i) == 0xFF && at(i + 1) != 0x00 && at(i + 1) != 0xFF && !is_restart(at(i + 1))))
                ++i;
        }
    }
    return {};
}

// The decoder makes room for a PNG's image data by the lengths its chunks claim, before it reads
// them: a small file claiming a gigabyte would have it ask for one. A chunk never claims more
// than the rest of the file holds.
bool png_chunks_fit(std::string_view b) {
    auto at = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[i])); };
    for (size_t i = 8; i + 8 <= b.size();) {
        const uint64_t length = at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3);
        if (length + 12 > b.size() - i) return false;
        if (b.substr(i + 4, 4) == "IEND") break;
        i += static_cast<size_t>(length) + 12;
    }
    return true;
}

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
    if (is_png(bytes) && !png_chunks_fit(bytes)) {
        error = "damaged picture (a chunk runs past the end of the file)";
        return nullptr;
    }
    if (std::string why = is_jpeg(bytes) ? jpeg_tables_problem(bytes) : std::string(); !why.empty()) {
        error = "damaged picture (" + why + ")";
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &w, &h, &channels) || w <= 0 || h <= 0) {
        error = fmt::format("damaged picture ({})", stbi_failure_reason() ? stbi_failure_reason() : "no header");
        return nullptr;
    }
    if (static_cast<int64_t>(w) * static_cast<int64_t>(h) > max_pixels) {
        error = fmt::format("the picture is {} x {} pixels, more than the {} allowed", w, h, max_pixels);
        return nullptr;
    }
    int dw = 0, dh = 0;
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
