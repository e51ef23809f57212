#pragma once
// Reading a whole file: the one file reader of content, scripts and assets.

#include <filesystem>
#include <string>

namespace cs {

// The file's bytes into `out`; false (and `out` untouched) when it cannot be read.
bool read_file(const std::filesystem::path& path, std::string& out);

}  // namespace cs
