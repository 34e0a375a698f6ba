// Closed-form tests of the shapes most trigger contacts are made of: spheres, capsules, the paths
// spheres sweep, and boxes. Shared by the contact tests of colliders, groups and sensors.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <optional>

namespace salvo::detail {

// The shapes of a trigger pair that have a test in closed form: a sphere or a capsule as its core,
// a point or a segment, with the radius around it; or a box. The answers match Bullet's own tests:
// a sphere meets a box's sharp corners (its sphere-box test), a capsule the box rounded by its
// margin (the general convex test treats a box as a smaller box grown by its margin).
struct Primitive {
    enum class Kind { Round, Box, Other } kind = Kind::Other;
    btVector3 from, to;  // Round: the core, in world space
    btScalar radius = 0.0f;
    btTransform pose;  // Box
    btVector3 half, halfInsideMargin;
    btScalar margin = 0.0f;
};

// The primitive of a shape at a pose (Other when it has no closed-form test).
Primitive PrimitiveOf(const btCollisionShape& shape, const btTransform& pose);
inline Primitive PrimitiveOf(const btCollisionObject& o) {
    return PrimitiveOf(*o.getCollisionShape(), o.getWorldTransform());
}

// The capsule a sphere of `radius` sweeps from `from` to `to`.
inline Primitive SpherePath(const btVector3& from, const btVector3& to, btScalar radius) {
    Primitive out;
    out.kind = Primitive::Kind::Round;
    out.from = from;
    out.to = to;
    out.radius = radius;
    return out;
}

// Whether two primitives touch, or nullopt when this pair has no closed-form test.
std::optional<bool> PrimitivesTouch(const Primitive& a, const Primitive& b);

}  // namespace salvo::detail
