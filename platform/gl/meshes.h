// The primitive meshes, built in code at unit size, centred on the origin:
//   box       1 × 1 × 1
//   sphere    diameter 1
//   cylinder  diameter 1, height 1 along y
//   capsule   diameter 1, height 2 along y (hemispherical ends)
//   plane     1 × 1 in xz, facing +y
//   quad      1 × 1 in xy, facing -z (towards a camera looking along +z)
//   cone      base diameter 1 at y = -0.5, apex at y = +0.5
//   dome      the upper half of the sphere (y from 0 to 0.5), open at its base
// Triangles wind counter-clockwise seen from outside. Pure data: no GL needed.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/render.h"

namespace salvo {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

// How finely a round mesh (sphere, cylinder, capsule, cone, dome) is divided: 8, 12, 16 or 24 sides
// around (4, 6, 8 or 16 rings from pole to pole). A mesh a few pixels wide needs tens of
// triangles, one that fills the screen hundreds. Flat meshes are the same at every detail.
enum class MeshDetail { Low, Coarse, Medium, Full };
constexpr int kMeshDetails = 4;
// The detail for a mesh whose bounding sphere is this many pixels across on screen.
MeshDetail DetailForPixels(float diameterPixels);

MeshData BuildMesh(MeshKind kind, MeshDetail detail = MeshDetail::Full);

}  // namespace salvo
