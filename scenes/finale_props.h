// What stands in a shooting finale: enemies, tanks, buildings with breakable parts, the commando
// and its cover, and the ground things fall on. Every collider a shot can hit sits on
// kShootingLayer.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "finales/sight_lines.h"
#include "platform/scene.h"

namespace salvo {

class SplinePath;
struct LevelBuilding;
struct LevelFinaleTank;

inline constexpr int kShootingLayer = 8;
inline constexpr uint32_t kShootingLayerMask = 1u << kShootingLayer;
inline constexpr const char* kCommandoEnemyTemplate = "Commando Enemy";

// A small red soldier named "Enemy" with its EnemyElement, collider, blood and "death" clip
// (it topples and stops walking). With a path (world points), it walks it to the end and back.
Entity& BuildFinaleEnemy(Scene& scene, Entity* parent, const std::vector<glm::vec3>& walk = {},
                         float speed = 1.5f);
// A tank driving its path (world points) to the end and back, with its parts, its blast and, when
// asked, an enemy standing on it.
Entity& BuildTank(Scene& scene, Entity* parent, const std::vector<glm::vec3>& path, float speed, bool rider);
// A building ("Building" in its name) of kinematic parts that fall when shot.
Entity& BuildBuilding(Scene& scene, Entity* parent, const LevelBuilding& building, int index);
// The commando in green with its rifle and "Fire" clip.
Entity& BuildCommandoFigure(Scene& scene, Entity* parent);
// A low sandbag wall (no collider: it never stops a shot).
Entity& BuildCover(Scene& scene, Entity* parent);
// What the sandbag wall fills in its own frame.
SightBox CoverSightBox();
// Walks `points` to the end and back again: the path a finale's enemy or tank follows for ever.
std::shared_ptr<SplinePath> ThereAndBack(const std::vector<glm::vec3>& points);
// A wide static floor at the parent's origin that thrown parts land on.
Entity& BuildFinaleGround(Scene& scene, Entity* parent);

}  // namespace salvo
