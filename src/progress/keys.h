// Every settings-store key the game reads or writes. Values are 32-bit ints; a key never written
// reads 0. docs/settings-keys.md gives each key's writers, readers and meaning.
#pragma once

#include <array>
#include <string>

namespace trap::keys {

// The nineteen achievements: 0 while not earned, 1 once earned.
inline constexpr const char* kAppleDie = "AppleDie";
inline constexpr const char* kMisslieBack = "MisslieBack";
inline constexpr const char* kYoungMan = "YoungMan";
inline constexpr const char* kCoinDie = "CoinDie";
inline constexpr const char* kShilaimuKiller = "ShilaimuKiller";
inline constexpr const char* kEndDie = "EndDie";
inline constexpr const char* kBadAppleDie = "BadAppleDie";
inline constexpr const char* kClever = "Clever";
inline constexpr const char* kHugeManKiller = "HugeManKiller";
inline constexpr const char* kTwoBox = "TwoBox";
inline constexpr const char* kNewLand = "NewLand";
inline constexpr const char* kEnd = "End";
inline constexpr const char* kHeadIron = "HeadIron";
inline constexpr const char* kAllLand = "AllLand";
inline constexpr const char* kAllNotes = "AllNotes";
inline constexpr const char* kBackAgain = "BackAgain";
inline constexpr const char* kYes = "Yes";
inline constexpr const char* kLevelDie = "LevelDie";
inline constexpr const char* kSoFar = "SoFar";

// In the order of the achievements screen's panels Ach1 … Ach19.
inline constexpr std::array<const char*, 19> kAchievements = {
    kAppleDie,      kMisslieBack, kYoungMan, kCoinDie, kShilaimuKiller, kEndDie,  kBadAppleDie, kClever,
    kHugeManKiller, kTwoBox,      kNewLand,  kEnd,     kHeadIron,       kAllLand, kAllNotes,    kBackAgain,
    kYes,           kLevelDie,    kSoFar,
};

// Lands reached, notes collected, the hidden key: 0 or 1.
inline constexpr const char* kLand1 = "Land1";
inline constexpr const char* kLand2 = "Land2";
inline constexpr const char* kLand3 = "Land3";
inline constexpr const char* kNote1 = "Note1";
inline constexpr const char* kNote2 = "Note2";
inline constexpr const char* kNote3 = "Note3";
inline constexpr const char* kHideKey = "HideKey";

// A breakable with NeedLoad has been touched (0 or 1). Survives a new game.
inline constexpr const char* kIsDestory = "isDestory";
// Furthest level reached, 1 and up.
inline constexpr const char* kLevelNumber = "LevelNumber";
// Current page of the level select, 0 to 4.
inline constexpr const char* kSixLevelNumber = "SixLevelNumber";
// Progress has been initialised (1); 0 makes the next start a new game.
inline constexpr const char* kStart = "Start";

// The tip of a level is unlocked: "Level" followed by its LevelNumber, no leading zeros.
[[nodiscard]] inline std::string tipKey(int levelNumber) { return "Level" + std::to_string(levelNumber); }

// What a new game writes 0 to, in this order (then 1 to LevelNumber, 0 to HideKey, 1 to Start).
// LevelDie, SoFar, isDestory, SixLevelNumber and the tip keys keep their values.
inline constexpr std::array<const char*, 23> kNewGameZeroed = {
    kAppleDie,      kMisslieBack, kYoungMan, kCoinDie, kShilaimuKiller, kEndDie,  kBadAppleDie, kClever,
    kHugeManKiller, kTwoBox,      kNewLand,  kEnd,     kHeadIron,       kAllLand, kAllNotes,    kBackAgain,
    kYes,           kLand1,       kLand2,    kLand3,   kNote1,          kNote2,   kNote3,
};

}  // namespace trap::keys
