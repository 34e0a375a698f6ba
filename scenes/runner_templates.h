// Templates of the pistol runner: the track pieces made from content/runner, the six pistol
// skins and the money flourish; and the scene's bullets in flight.
#pragma once

#include <string>

#include "platform/loop.h"
#include "scenes/runner_modules.h"

namespace salvo {

class Bullets;

// Physics layers of the runner's scene: the runner meets gates and targets, bullets meet targets.
inline constexpr int kRunnerLayer = 8;
inline constexpr int kRunnerBulletLayer = 9;
inline constexpr int kRunnerGateLayer = 10;
inline constexpr int kRunnerTargetLayer = 11;

inline constexpr const char* kRunnerStartTemplate = "RunnerStart";
inline constexpr const char* kRunnerDevilTemplate = "RunnerDevil";
inline constexpr const char* kMoneyFlourishTemplate = "MoneyFlourish";
// "RunnerModule0", "RunnerModule1", ... in the pool's order.
std::string RunnerModuleTemplate(size_t index);
// "Pistol0" to "Pistol5".
std::string PistolTemplate(int skin);

// Registers every runner template; the money flourish flies to `coinTarget` (screen pixels).
void RegisterRunnerTemplates(Engine& engine, const RunnerTrackData& track, glm::vec2 coinTarget);

// The pistols' bullets in flight, drawn as copies of one mesh, on the bullets' layer.
Bullets& BuildBullets(Scene& scene);

// Draws skin `skin`'s pistol from UI images inside `parent` (the shop's cards).
void DrawPistolIcon(Scene& scene, Entity& parent, int skin);

}  // namespace salvo
