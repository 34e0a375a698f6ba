// The game's build list and templates, in the order of the build indices of core/scene_indices.h.
#pragma once

#include <string>

#include "core/scene_indices.h"
#include "platform/loop.h"

namespace salvo {

class SoundsController;

// The game's scenes in build-index order (also to check a scene named on the command line before
// anything opens).
BuildList GameScenes();

// Gives the engine the game's scenes (its build list) and shared templates, and its ad service
// the game's texts for what it shows.
void RegisterGame(Engine& engine, BuildList scenes = GameScenes());

// The content of a level scene: controllers, camera, light, sky and the level's canvases, and,
// for a level with a file under content/levels, its army and track. Throws LevelDataError
// (scenes/level_data.h) for a bad level file.
void BuildLevelScene(Scene& scene);

// The pistol runner's scene "levels": the runner, the track generated from content/runner, the
// finish and the car, the camera and the runner's screen. Throws RunnerDataError
// (scenes/runner_modules.h) for a bad track file.
void BuildRunnerScene(Scene& scene);

// The level's sound player with its eight clips.
SoundsController& BuildSounds(Scene& scene);

// The stored "Notification" template: a canvas whose first child is the toast body.
Entity& BuildNotification(Scene& scene);

}  // namespace salvo
