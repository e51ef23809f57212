#pragma once
// Reading a whole file: the one file reader of content, scripts and assets.

#include <cstddef>
#include <filesystem>
#include <string>

namespace cs {

// Files are read whole up to this size; a longer one (or an endless device) is refused.
inline constexpr size_t kMaxReadBytes = size_t{64} << 20;

// The file's bytes into `out`; false (and `out` untouched) when it cannot be read or is longer
// than kMaxReadBytes, with `error` (when given) saying which: "cannot read it" or the size.
bool read_file(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

}  // namespace cs
