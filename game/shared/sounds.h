#pragma once
// The battle's sound effects and music loops, by the names of their files in content/sounds
// (made by tools/make_sounds.py), and the caps on the effects many units make at once.

#include "engine/audio/audio.h"

namespace cs::sounds {

inline constexpr const char* kDeploy = "deploy";
inline constexpr const char* kSwordHit = "sword_hit";
inline constexpr const char* kArrowShot = "arrow_shot";
inline constexpr const char* kArrowHit = "arrow_hit";
inline constexpr const char* kDeath = "death";
inline constexpr const char* kCastleFall = "castle_fall";
inline constexpr const char* kBomb = "bomb";
inline constexpr const char* kGold = "gold";
inline constexpr const char* kVictory = "victory";
inline constexpr const char* kDefeat = "defeat";
inline constexpr const char* kMenuMusic = "music_menu";
inline constexpr const char* kBattleMusic = "music_battle";

// Sword clashes and arrows come from every fighting unit: at most three of each kind sound at
// once (each lasts under a quarter of a second), however big the fight.
inline constexpr VoiceCap kCrowdCap{3, 0.25f};

}  // namespace cs::sounds
