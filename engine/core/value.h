#pragma once
// The one simple argument an operation called by name may take.

#include <string>
#include <variant>

namespace cs {

using Value = std::variant<std::monostate, bool, int, float, std::string>;

enum class ArgKind { none, boolean, integer, number, text };

const char* arg_kind_name(ArgKind kind);

}  // namespace cs
