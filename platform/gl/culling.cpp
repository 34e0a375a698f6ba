/*
 * Derives bounds from transforms, for culling and for finding overlaps on screen. MeshBounds and
 * RectBounds give spheres for a Frustum to test, in the space its matrix maps from; ScreenExtent
 * projects a box to a rectangle instead. Mesh bounds scale a shared table of unit extents,
 * measured once on first use.
 */
#include "platform/gl/culling.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/meshes.h"

namespace salvo {

namespace {

// Of each unit mesh, measured once from the meshes themselves: the farthest vertex from its centre
// and the half extents of its box.
struct UnitExtent {
    float radius = 0.0f;
    glm::vec3 half{0.0f};
};

// Extents are measured from the local origin, so the box is symmetric about it even where the mesh
// is not, as with the dome.
const UnitExtent& Unit(MeshKind kind) {
    static const std::array<UnitExtent, kMeshKinds> units = [] {
        std::array<UnitExtent, kMeshKinds> u{};
        for (size_t k = 0; k < u.size(); ++k)
            for (const MeshVertex& v : BuildMesh(static_cast<MeshKind>(k)).vertices) {
                u[k].radius = std::max(u[k].radius, glm::length(v.position));
                u[k].half = glm::max(u[k].half, glm::abs(v.position));
            }
        return u;
    }();
    return units[static_cast<size_t>(kind)];
}

// The longest axis of a transform: how much it can stretch a sphere.
float LargestScale(const glm::mat4& model) {
    return std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                               glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                               glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
}

}  // namespace

Frustum::Frustum(const glm::mat4& m) {
    auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // Row i dotted with a point gives its clip coordinate i, so -w <= x becomes (w + x) · p >= 0.
    const glm::vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    _planes = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (glm::vec4& p : _planes) {
        // With unit normals the plane value is a distance, which Sees can compare with a radius.
        float length = glm::length(glm::vec3(p));
        if (length > 0.0f) p /= length;
    }
}

// A sphere near a corner of the frustum may pass every plane while outside; that costs a draw but
// hides nothing.
bool Frustum::Sees(const BoundingSphere& s) const {
    for (const glm::vec4& p : _planes)
        if (glm::dot(glm::vec3(p), s.centre) + p.w < -s.radius) return false;
    return true;
}

BoundingSphere MeshBounds(MeshKind kind, const glm::mat4& model) {
    return {glm::vec3(model[3]), Unit(kind).radius * LargestScale(model)};
}

glm::vec4 ScreenExtent(MeshKind kind, const glm::mat4& model, const glm::mat4& viewProjection) {
    const glm::vec3 half = Unit(kind).half;
    const glm::mat4 toClip = viewProjection * model;
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit picks a sign: corner 5 (binary 101) is +x, -y, +z.
        glm::vec3 p((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                    (corner & 4) ? half.z : -half.z);
        glm::vec4 c = toClip * glm::vec4(p, 1.0f);
        // Dividing by a w near zero or negative would throw the corner far off or mirror it.
        if (c.w <= 1e-5f) return {-INFINITY, -INFINITY, INFINITY, INFINITY};
        glm::vec2 ndc = glm::vec2(c) / c.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    return {lo, hi};
}

BoundingSphere RectBounds(glm::vec2 centre, glm::vec2 half, const glm::mat4& model) {
    // At scale 1, half extents (3, 4) give radius 5.
    return {glm::vec3(model * glm::vec4(centre, 0.0f, 1.0f)), glm::length(half) * LargestScale(model)};
}

}  // namespace salvo
