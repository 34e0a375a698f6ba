// Builders of the gun's half of a level: the bullet templates and the bullet icons of the finish
// line, the gun itself, the upgrade gates, the pillars and the end wall, and the straight road
// they stand on past the finish line.
#pragma once

#include <glm/glm.hpp>

#include "finales/sight_lines.h"
#include "gun/pillar_element.h"
#include "platform/scene.h"
#include "scenes/level_data.h"

namespace salvo {

class Engine;
class PropsNearFinale;
class VirtualCamera;

inline constexpr const char* kGunBulletTemplate = "Gun Bullet";
inline constexpr const char* kSplitBulletTemplate = "Split Gun Bullet";
inline constexpr const char* kBulletUiBundleTemplate = "Bullet Ui Bundle";
// Physics layers: the gun's bullets meet neither each other nor the gun.
inline constexpr int kGunBulletLayer = 9;
inline constexpr int kGunLayer = 10;

// Registers the bullet templates with the level's bullet settings, and the bullet icons.
void RegisterGunTemplates(Engine& engine, const LevelGun& gun);

// One bullet lying along +z: a brass case and a copper tip, with a trigger.
Entity& BuildGunBullet(Scene& scene, const LevelGun& gun);
// Three bullets fanned out in a container.
Entity& BuildSplitBullet(Scene& scene, const LevelGun& gun);
// A group of bullet icons for the screen canvas, scattered low on the screen.
Entity& BuildBulletUiBundle(Scene& scene);

// The gun of a year: a musket before 1750, a rifle before 1900, then a modern gun. The entity
// carries GunMovement and GunAutoShooter; its model starts hidden.
Entity& BuildGun(Scene& scene, const LevelGun& gun, int year);
Entity& BuildUpgradeGate(Scene& scene, const LevelUpgradeGate& gate, float width);
// A pillar across the road; `step` (its place in the run) picks its colour.
Entity& BuildPillar(Scene& scene, PillarElement::PillarType prize, float width, int step);
Entity& BuildEndWall(Scene& scene, float width, int health);
// What an upgrade gate, a pillar and the end wall of a road `width` wide fill, each in its own frame.
SightBox UpgradeGateSightBox(float width);
SightBox PillarSightBox(float width);
SightBox EndWallSightBox(float width);

// The gun's half: its road from the finish line along +z, the gates, money, pillar run and end
// wall, the gun and the evolution year. The camera rig is handed to the gun to follow it.
// The road takes the scenery's colours, and its rows of props go on beside it (`armyHalfWidth`: half
// the army's road, which the rows stand beside).
// With `finale`, the rows leave out the props that would stand in the level's finale's view.
void BuildGunHalf(Scene& scene, const LevelGunHalf& half, glm::vec3 finish, VirtualCamera* camera,
                  const LevelScenery& scenery = {}, float armyHalfWidth = 3.5f,
                  PropsNearFinale* finale = nullptr);

}  // namespace salvo
