// The props beside a level's road (trees, rocks, fences, houses, ...), each drawn in code from the
// renderer's boxes, spheres, cylinders and cones.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/path.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "scenes/level_data.h"

namespace salvo {

// One drawn shape of a prop: a mesh of `mesh` and `size` at `offset`, on the prop's own entity, or
// on a child entity named `child` placed at `at` and turned by `turn` (Euler degrees).
struct PropShape {
    MeshKind mesh = MeshKind::Box;
    glm::vec4 color{1.0f};
    glm::vec3 size{1.0f};
    glm::vec3 offset{0.0f};
    float shininess = 0.0f;
    bool unlit = false;
    const char* child = nullptr;
    glm::vec3 at{0.0f};
    glm::vec3 turn{0.0f};
};

// How a prop looks: its heading about the vertical (degrees), its size against the kind's own
// (its scale and a little jitter) and its shapes in its own frame. The builder draws them, and the
// finale's sight rule tests its lines of sight against them.
struct PropLook {
    float heading = 0.0f;
    float scale = 1.0f;
    std::vector<PropShape> shapes;
};

// The look of a prop of `prop`'s kind; `seed` varies it a little, as it does the built one.
PropLook LookOfProp(const LevelProp& prop, int seed);

// Where the props of an entry stand along the road: its own `at`, or every one of its row.
std::vector<float> PlacesAlong(const LevelProp& prop);

// One prop of `kind` at the origin of a new entity, facing +z; `seed` varies its look a little.
Entity& BuildProp(Scene& scene, const LevelProp& prop, int seed);

class PropsNearFinale;

// Every prop of the scenery along the army's road, under one entity "Scenery". With `finale`, a prop
// of a row that would stand in the finale's view is left out.
void BuildSceneryProps(Scene& scene, const LevelScenery& scenery, const SplinePath& path,
                       PropsNearFinale* finale = nullptr);

// The rows of props continued beside the gun's straight road, which starts at `finish` and runs
// along +z for `length`; `middle` is the road's middle in x and `halfWidth` half its width. Each row
// keeps the distance from the road's edge it has beside the army's road (half `armyHalfWidth`). With
// `finale`, a prop that would stand in the finale's view is left out.
void BuildGunSceneryProps(Scene& scene, const LevelScenery& scenery, glm::vec3 finish, float middle,
                          float halfWidth, float armyHalfWidth, float length,
                          PropsNearFinale* finale = nullptr);

}  // namespace salvo
