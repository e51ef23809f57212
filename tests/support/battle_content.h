#pragma once
// Numbers of the content's battle scene that tests compare against: the army command's start
// gold and the level table.

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace cs::test {

inline nlohmann::json battle_scene_component(const std::string& object) {
    std::ifstream in(std::filesystem::path(CS_CONTENT_DIR) / "scenes" / "GamePlay.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    for (const auto& o : scene["objects"])
        if (o["name"] == object) return o["components"][0];
    return nlohmann::json::object();
}

// The level with this 0-based index as the level table gives it.
inline nlohmann::json level_numbers(int level) {
    return battle_scene_component("Level manager")["specifications"][static_cast<size_t>(level)];
}

// The purse at the start of a level: the army command's start gold and the level's start coins.
inline int level_start_gold(int level) {
    return battle_scene_component("Manager")["startGold"].get<int>() + level_numbers(level)["StartCoins"].get<int>();
}

}  // namespace cs::test
