/*
 * Sums per-character advances measured at one font size and scales them to the size asked for, or
 * estimates from the byte count.
 */
#include "engine/view/text_metrics.h"

namespace cs {

namespace {
constexpr int kFirst = 32, kCount = 95;
}  // namespace

float TextMetrics::width(std::string_view line, float size) const {
    if (advances_.empty()) return static_cast<float>(line.size()) * kEstimatedAdvance * size;
    float w = 0;
    for (char c : line) {
        const auto ch = static_cast<unsigned char>(c);
        // Bytes outside 32 to 126 take the advance of '?', index 63 - 32 = 31.
        int i = ch >= kFirst && ch < kFirst + kCount ? ch - kFirst : '?' - kFirst;
        w += advances_[static_cast<size_t>(i)];
    }
    return w * size / font_size_;
}

void TextMetrics::set_advances(std::vector<float> advances, float font_size) {
    // Clearing a list of the wrong length keeps width() from indexing past its end.
    if (advances.size() != static_cast<size_t>(kCount) || !(font_size > 0)) advances.clear();
    advances_ = std::move(advances);
    font_size_ = font_size > 0 ? font_size : 1;
}

float text_width(const World& world, std::string_view line, float size) {
    if (const TextMetrics* m = world.find_service<TextMetrics>()) return m->width(line, size);
    return static_cast<float>(line.size()) * TextMetrics::kEstimatedAdvance * size;
}

}  // namespace cs
