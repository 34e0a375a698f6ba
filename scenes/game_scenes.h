// The game's build list and templates.
//
// Build indices: 0 "Start" (consent), 1 "Main" (menu), 2 to 16 the level scenes, 17 "levels"
// (the pistol runner).
#pragma once

#include <string>

#include "platform/loop.h"

namespace salvo {

class SoundsController;

constexpr int kStartScene = 0;
constexpr int kMainScene = 1;
constexpr int kFirstLevelScene = 2;
constexpr int kLastLevelScene = 16;
constexpr int kRunnerScene = 17;

// Fills the engine's build list and templates with the game's scenes and shared templates.
void RegisterGame(Engine& engine);

// The content of a level scene: controllers, camera, light, sky and the level's canvases, and,
// for a level with a file under content/levels, its army and track. Throws LevelDataError
// (scenes/level_data.h) for a bad level file.
void BuildLevelScene(Scene& scene);

// The level's sound player with its eight clips.
SoundsController& BuildSounds(Scene& scene);

// The stored "Notification" template: a canvas whose first child is the toast body.
Entity& BuildNotification(Scene& scene);

}  // namespace salvo
