// View-frustum culling: what lies wholly outside the camera's view is not drawn.
//
// Every drawn thing is bounded by a sphere around its placed unit mesh (or a label's box), taken
// each frame from its current world transform, so the bounds follow entities as they move. Pure
// maths: no GL needed.
#pragma once

#include <array>
#include <glm/glm.hpp>

#include "platform/render.h"

namespace salvo {

struct BoundingSphere {
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

// The six planes of a view-projection (GL clip space: -w <= x, y, z <= w), facing inwards.
class Frustum {
  public:
    explicit Frustum(const glm::mat4& viewProjection);
    // False only when the sphere lies wholly outside one of the planes.
    bool Sees(const BoundingSphere& sphere) const;

  private:
    std::array<glm::vec4, 6> _planes;
};

// The sphere around a unit mesh of that kind (see meshes.h) placed by `model`.
BoundingSphere MeshBounds(MeshKind kind, const glm::mat4& model);
// The extent on screen (normalised device coordinates: min x, min y, max x, max y) of a unit mesh
// placed by `model`: its local box projected; the whole plane when part of it is behind the eye.
glm::vec4 ScreenExtent(MeshKind kind, const glm::mat4& model, const glm::mat4& viewProjection);
// The sphere around a local rectangle of half extents `half` centred at `centre`, placed by `model`.
BoundingSphere RectBounds(glm::vec2 centre, glm::vec2 half, const glm::mat4& model);

}  // namespace salvo
