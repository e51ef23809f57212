/*
 * Parses JSON with a callback that watches depth and repeated keys as the text is read, and turns
 * every refusal into an error text and a false return.
 */
#include "engine/scene/json_reader.h"

#include <set>
#include <stdexcept>
#include <vector>

namespace cs {

namespace {

// A type of its own, so that its message is used whole while the library's messages go through
// plain().
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The library's messages start with "[json.exception.<kind>.<id>] ".
std::string plain(const std::string& what) {
    auto pos = what.find("] ");
    return pos == std::string::npos ? what : what.substr(pos + 2);
}

}  // namespace

bool read_json(const std::string& text, nlohmann::json& out, std::string& error) {
    using nlohmann::json;
    // One set per open object, so {"a": {"a": 1}} passes and {"a": 1, "a": 2} is refused.
    std::vector<std::set<std::string>> keys;  // the keys seen so far in each open object
    auto check = [&keys](int depth, json::parse_event_t event, json& parsed) {
        if (depth > kMaxJsonDepth) throw Refused("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        switch (event) {
            case json::parse_event_t::object_start: keys.emplace_back(); break;
            case json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case json::parse_event_t::key:
                if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
                    throw Refused("the key \"" + parsed.get<std::string>() + "\" is given twice in one object");
                break;
            default: break;
        }
        // Returning false would drop the value from the result without an error.
        return true;
    };
    try {
        out = json::parse(text, check);
        return true;
    } catch (const Refused& e) {
        error = std::string("malformed JSON: ") + e.what();
    } catch (const json::exception& e) {
        // Parse errors, and numbers beyond the double range.
        error = "malformed JSON: " + plain(e.what());
    }
    // Leaves null in out, whatever it held before the call.
    out = json();
    return false;
}

}  // namespace cs
