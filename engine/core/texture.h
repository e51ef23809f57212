#pragma once
// A picture held in memory as 8-bit RGBA rows (top row first), ready for the renderer to upload.
// Textures are shared read-only: a widget keeps one alive while it shows it, and the renderer
// drops its copy on the graphics card once no widget holds it any more.

#include <cstdint>
#include <memory>
#include <vector>

namespace cs {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    uint64_t id = 0;            // unique for the run; the renderer's key

    // A texture of the given size and pixels with a fresh id; nullptr when the sizes do not
    // match the pixels.
    static std::shared_ptr<const Texture> make(int width, int height, std::vector<uint8_t> rgba);
};

}  // namespace cs
