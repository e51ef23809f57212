/*
 * Makes shared pictures whose bytes fill their size exactly, numbering them from 1 through an
 * atomic counter, so 0 stays free for one not made here.
 */
#include "engine/core/texture.h"

#include <atomic>

namespace cs {

std::shared_ptr<const Texture> Texture::make(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0) return nullptr;
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return nullptr;
    static std::atomic<uint64_t> next_id{1};
    auto t = std::make_shared<Texture>();
    t->width = width;
    t->height = height;
    t->rgba = std::move(rgba);
    t->id = next_id++;
    return t;
}

}  // namespace cs
