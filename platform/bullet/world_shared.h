// What the physics world's files share: its tuning constants and small helpers.
#pragma once

#include <cmath>
#include <string>

#include "platform/bullet/world_impl.h"

namespace salvo::detail {

// Steps a solid collider without a body must stand still before it counts as static again.
inline constexpr int kRestSteps = 25;
// Shapes are never thinner than this (a zero-thickness box still makes a usable panel).
inline constexpr float kMinExtent = 1e-4f;

inline const btTransform kIdentity = btTransform::getIdentity();

inline bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline std::string Where(const Component& c) {
    return "'" + c.GetEntity().Path() + "'";
}

// The collider a hit on `object` (child `childIndex` of a compound) belongs to.
inline ColliderProxy* ProxyOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<ColliderProxy*>(shape->getUserPointer()) : nullptr;
}
inline ColliderProxy* ProxyOfHit(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        return ProxyOfShape(compound->getChildShape(childIndex));
    }
    return ProxyOfShape(shape);
}

}  // namespace salvo::detail
