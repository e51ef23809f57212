/*
 * Converts between the JSON library's values and the engine's Data trees, one node at a time and
 * by recursion through lists and objects, and names JSON kinds for error messages.
 */
#include "engine/scene/data_json.h"

#include <limits>

namespace cs {

Data to_data(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return j.get<bool>();
        case nlohmann::json::value_t::number_integer: return j.get<int64_t>();
        case nlohmann::json::value_t::number_unsigned: {
            auto u = j.get<uint64_t>();
            // Past the signed range an integer reads as a number, so it cannot wrap round.
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<double>(u);
            // 9223372036854775807 is the last value to arrive here as an integer;
            // 9223372036854775808 has already gone back as a double.
            return static_cast<int64_t>(u);
        }
        case nlohmann::json::value_t::number_float: return j.get<double>();
        case nlohmann::json::value_t::string: return j.get<std::string>();
        case nlohmann::json::value_t::array: {
            Data::List items;
            items.reserve(j.size());
            for (const auto& e : j) items.push_back(to_data(e));
            return Data(std::move(items));
        }
        case nlohmann::json::value_t::object: {
            Data::Object members;
            for (auto it = j.begin(); it != j.end(); ++it) members.emplace(it.key(), to_data(it.value()));
            return Data(std::move(members));
        }
        // Null ends up here and becomes an empty Data, as do the library's binary and discarded
        // kinds, which JSON text does not produce.
        default: return Data();
    }
}

nlohmann::json to_json(const Data& d) {
    switch (d.kind()) {
        case Data::Kind::null: return nullptr;
        case Data::Kind::boolean: return d.as_bool();
        case Data::Kind::integer: return d.as_int();
        case Data::Kind::number: return d.as_double();
        case Data::Kind::text: return d.as_text();
        case Data::Kind::list: {
            // Made as an array from the start: a default json value is null, so an empty list
            // would otherwise be written as null instead of []. The object case below does the
            // same for {}.
            nlohmann::json out = nlohmann::json::array();
            for (const Data& e : d.items()) out.push_back(to_json(e));
            return out;
        }
        case Data::Kind::object: {
            nlohmann::json out = nlohmann::json::object();
            for (const auto& [k, v] : d.members()) out[k] = to_json(v);
            return out;
        }
    }
    return nullptr;
}

std::string json_kind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        // The library splits integers by sign, which means nothing to someone writing content, so
        // both get one name.
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "an integer";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        default: return "an unknown value";
    }
}

}  // namespace cs
