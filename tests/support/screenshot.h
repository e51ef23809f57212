#pragma once
// A PNG screenshot read back for window tests: its size and RGB pixels, rows from the top, and
// a screen point's colour (origin at the bottom left, as screen points are everywhere else).

#include <cstddef>
#include <filesystem>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/math.h"

namespace cs::test {

struct Screenshot {
    int w = 0, h = 0;
    std::vector<unsigned char> px;

    bool load(const std::filesystem::path& p) {
        int n = 0;
        unsigned char* d = stbi_load(p.string().c_str(), &w, &h, &n, 3);
        if (!d) return false;
        px.assign(d, d + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        stbi_image_free(d);
        return true;
    }
    // The RGB bytes of pixel (x, y), row y counted from the top.
    const unsigned char* pixel(int x, int y) const {
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
    }
    // A screen point (origin bottom left) to the pixel's colour.
    Color at(int x, int y) const {
        const unsigned char* p = pixel(x, h - 1 - y);
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

}  // namespace cs::test
