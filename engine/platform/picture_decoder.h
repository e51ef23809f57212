#pragma once
// Pictures from downloaded or stored bytes: PNG and JPEG files decoded into textures. The size
// the file declares is checked against a pixel limit before anything is decoded, so a small
// file that claims a huge picture costs nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/texture.h"

namespace cs {

// Decodes `bytes` into an RGBA texture; nullptr with `error` set to one line when the bytes are
// not a PNG or JPEG picture, are damaged, or declare more than `max_pixels` pixels.
std::shared_ptr<const Texture> decode_picture(std::string_view bytes, int64_t max_pixels, std::string& error);

}  // namespace cs
