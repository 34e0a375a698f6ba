// What the army's volleys meet and fire: the shootable box, the enemy group on its tower, the
// shots, the army's volley trigger, and the placing of a level's boxes and groups.
//
// Boxes and groups are built facing the army: their +z axis points back along the track, so a
// box's "BoxShootable" collider and a group's trigger stand on the army's side of them.
#pragma once

#include "finales/sight_lines.h"
#include "platform/loop.h"
#include "platform/scene.h"

namespace salvo {

class BulletsSnakeShooter;
class SplinePath;
class VolleyShots;
struct LevelData;
struct LevelEnemyGroup;

inline constexpr const char* kShootableBoxTemplate = "ShootableBox";
inline constexpr const char* kEnemiesGroupTemplate = "EnemiesGroup";
// The small enemies' colliders: they meet the army and its shots, never each other (a group stands
// and walks shoulder to shoulder, and what two enemies touch means nothing to the game).
inline constexpr int kEnemyLayer = 12;
// The army's shots and the crates' bodies they hit: a shot meets only what it can hit (the small
// enemies and the crates), not the army it flies out of, the track or the other shots, so a
// volley into a crowd adds few pairs for the physics world to test.
inline constexpr int kShotLayer = 13;
inline constexpr int kShootableBoxLayer = 14;
// The army's volley trigger and what it looks for (a crate's front collider, a group's trigger):
// they meet each other only, so the trigger never pairs with the enemies it fires at.
inline constexpr int kVolleyLayer = 15;
inline constexpr int kVolleyTargetLayer = 16;

// The number of muzzles AddVolleyShooter gives the army.
inline constexpr int kVolleyShootPoints = 5;

// Registers the two templates above (a later call does nothing). The templates build a box of
// health 10 and a group of five enemies on a tower; levels use the builders below directly.
void RegisterVolleyTemplates(Engine& engine);

// The army's shots in flight (brass rounds with copper tips, on the shots' layer), at the root.
VolleyShots& BuildVolleyShots(Scene& scene);
// A crate of `health` showing a red -health, its "BoxShootable" collider `triggerDistance` in
// front of it, across `triggerWidth`.
// A crate of the given colour (the level's scenery sets it; wood by default).
Entity& BuildShootableBox(Scene& scene, int health, float triggerDistance = 8.0f, float triggerWidth = 2.6f,
                          glm::vec4 color = {0.78f, 0.56f, 0.31f, 1.0f});
// What a crate fills in its own frame (its bands and its health label included).
SightBox CrateSightBox();
// What the stone tower of `height` an enemy group stands on fills, its merlons included.
SightBox TowerSightBox(float height);

// The enemy group's post: a range ring on the ground and the group, whose enemies stand on the
// tower when there is one. The group's trigger stands `triggerDistance` in front, across
// `triggerWidth`.
Entity& BuildEnemyPost(Scene& scene, const LevelEnemyGroup& group, float triggerDistance = 7.0f,
                       float triggerWidth = 9.0f);
// The army's volley trigger with kVolleyShootPoints muzzles across its front, under `carrier`
// (the army's head, which rides the track), and the shots it fires (at the scene's root).
BulletsSnakeShooter& AddVolleyShooter(Scene& scene, Entity& carrier);

// Places the level's boxes and enemy groups along `track`, and gives `armyHead` (when given) its
// volley trigger. Box triggers stand far enough ahead for the slowed army to finish the volley
// before it reaches the box. A group's enemies are placed in the group's frame: x to the right as
// the player sees it, y along the group's forward axis (toward the army, the way it walks).
void PlaceVolleyTargets(Scene& scene, const LevelData& level, const SplinePath& track, Entity* armyHead);

}  // namespace salvo
