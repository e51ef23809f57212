#pragma once
// Reads JSON text strictly, for content and scripts alike: besides malformed text it refuses
// numbers beyond the double range, a key given twice in one object, and nesting deeper than any
// real scene needs. A refusal is a message for one line; nothing is thrown.

#include <string>

#include <nlohmann/json.hpp>

namespace cs {

// Deeper nesting than this (objects and lists counted alike) is refused.
inline constexpr int kMaxJsonDepth = 256;

bool read_json(const std::string& text, nlohmann::json& out, std::string& error);

}  // namespace cs
