#pragma once
// The names of the game's scenes that are loaded by name.

namespace cs {

inline constexpr const char* kMainMenuScene = "MainMenu";
inline constexpr const char* kLevelSelectionScene = "LevelSelection";
inline constexpr const char* kLoadingScene = "LoadingScene";
inline constexpr const char* kGamePlayScene = "GamePlay";

}  // namespace cs
