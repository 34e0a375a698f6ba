// The props beside a level's road (trees, rocks, fences, houses, ...), each drawn in code from the
// renderer's boxes, spheres, cylinders and cones.
#pragma once

#include <glm/glm.hpp>

#include "platform/path.h"
#include "platform/scene.h"
#include "scenes/level_data.h"

namespace salvo {

// One prop of `kind` at the origin of a new entity, facing +z; `seed` varies its look a little.
Entity& BuildProp(Scene& scene, const LevelProp& prop, int seed);

// Every prop of the scenery along the army's road, under one entity "Scenery".
void BuildSceneryProps(Scene& scene, const LevelScenery& scenery, const SplinePath& path);

// The rows of props continued beside the gun's straight road, which starts at `finish` and runs
// along +z for `length`; `middle` is the road's middle in x and `halfWidth` half its width. Each row
// keeps the distance from the road's edge it has beside the army's road (half `armyHalfWidth`).
void BuildGunSceneryProps(Scene& scene, const LevelScenery& scenery, glm::vec3 finish, float middle,
                          float halfWidth, float armyHalfWidth, float length);

}  // namespace salvo
