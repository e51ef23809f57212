#pragma once
// Reads JSON text strictly, for content and scripts alike: besides malformed text it refuses
// numbers beyond the double range, a key given twice in one object, and nesting deeper than any
// real scene needs. A refusal is a message for one line; nothing is thrown.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace cs {

// Deeper nesting than this (objects and lists counted alike) is refused.
inline constexpr int kMaxJsonDepth = 256;

bool read_json(const std::string& text, nlohmann::json& out, std::string& error);

// Content and script files are read whole up to this size; a longer one (or an endless device)
// is refused.
inline constexpr size_t kMaxTextFileBytes = size_t{64} << 20;

// Reads a text file; false with `error` ("cannot read it", or that it is too large).
bool read_text_file(const std::filesystem::path& path, std::string& out, std::string& error);

}  // namespace cs
