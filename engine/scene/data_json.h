#pragma once
// Data trees from and into JSON, the format of scene files, templates, scenarios and dumps.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/data.h"

namespace cs {

Data to_data(const nlohmann::json& j);
nlohmann::json to_json(const Data& d);
// "null", "a boolean", "an integer", "a number", "a string", "a list" or "an object".
std::string json_kind(const nlohmann::json& j);

}  // namespace cs
