// Build indices and names of the game's scenes, the one place they are declared: 0 "Start"
// (consent), 1 "Main" (menu), 2 to 16 the level scenes, 17 "levels" (the pistol runner).
#pragma once

namespace salvo {

constexpr int kStartScene = 0;
constexpr int kMainScene = 1;
constexpr int kFirstLevelScene = 2;
constexpr int kLastLevelScene = 16;
constexpr int kRunnerScene = 17;

// The names of the scenes opened or recognised by name.
inline constexpr const char* kStartSceneName = "Start";
inline constexpr const char* kMainSceneName = "Main";
inline constexpr const char* kRunnerSceneName = "levels";

// The levels are played in build order up to this one; after it, the next level is drawn from
// kFirstLevelScene to kLastLevelScene - 1 (the last level scene is never drawn).
constexpr int kLastOrderedLevel = 15;

}  // namespace salvo
