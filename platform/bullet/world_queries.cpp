// The physics world on Bullet: ray casts and overlap queries.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

// ---- queries ----

float WorldImpl::RayLength(glm::vec3 origin, glm::vec3 dir, float maxDistance) {
    // A ray only needs to reach the far side of everything in the world; shorter rays keep
    // Bullet's single-precision hit fractions accurate.
    btVector3 lo, hi;
    // Bit 0 of i picks x, bit 1 y and bit 2 z, so i = 5 is the corner (hi.x, lo.y, hi.z). The dot
    // product measures how far a corner lies along the ray, which is a distance only when dir has
    // unit length.
    _broadphase.getBroadphaseAabb(lo, hi);
    float reach = 0.0f;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        reach = std::max(reach, glm::dot(corner - origin, dir));
    }
    // With bounds of -10 to 10 on each axis, an origin at zero and dir along +x, reach is 10 and
    // the ray is cut to 11 unless a cap is lower. If every corner is behind the origin, reach
    // stays 0 and the ray is at most 1 long.
    return std::min({maxDistance, reach + 1.0f, PhysicsWorld::kFarDistance});
}

namespace {

struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(uint32_t m, bool t, bool a) : mask(m), triggers(t), all(a) {}
    // Coarse test on the whole object, before any shape is tested. One object can carry several
    // colliders, so addSingleResult checks layer and trigger again for the collider actually hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ObjectRecord* r = RecordOf(proxy);
        if (!r || r->empty || !(r->layerBits & mask)) return false;
        return triggers || !r->trigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound shape Bullet passes the child index in m_triangleIndex; -1 means no shape
        // info came with the hit.
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = ProxyOfHit(result.m_collisionObject, child);
        // Returning the unchanged fraction makes a rejected collider transparent: the ray is not
        // shortened, so hits behind it are still reported.
        if (!p || !p->alive || !((1u << p->layer) & mask) || (p->trigger && !triggers))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                         : result.m_collisionObject->getWorldTransform().getBasis() *
                                               result.m_hitNormalLocal;
        // Here m_closestHitFraction is never lowered, so Bullet keeps reporting hits along the
        // full ray, in no particular order.
        if (all) {
            hits.push_back({p, result.m_hitFraction, n});
            return m_closestHitFraction;
        }
        // Hits may arrive far to near: 0.6 is stored, then 0.3 replaces it. On a tie the first one
        // stays, and hits never holds more than one entry.
        if (result.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = result.m_collisionObject;
            hits.assign(1, {p, result.m_hitFraction, n});
        }
        return m_closestHitFraction;
    }
    uint32_t mask;
    bool triggers;
    bool all;
    std::vector<WorldImpl::RayHitRaw> hits;
};

}  // namespace

std::vector<WorldImpl::RayHitRaw> WorldImpl::RayTest(glm::vec3 origin, glm::vec3 dir, float length,
                                                     uint32_t mask, bool triggers, bool all) {
    RayCollector collector(mask, triggers, all);
    _world.rayTest(ToBt(origin), ToBt(origin + dir * length), collector);
    // Fractions are relative to length, so 0.25 on a ray of 40 is a distance of 10. The stable
    // sort leaves equal fractions in the order Bullet reported them.
    std::stable_sort(collector.hits.begin(), collector.hits.end(),
                     [](const RayHitRaw& x, const RayHitRaw& y) { return x.fraction < y.fraction; });
    return collector.hits;
}

namespace {

struct SphereCollector : btCollisionWorld::ContactResultCallback {
    SphereCollector(const btCollisionObject& p, uint32_t m, bool t) : probe(p), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ObjectRecord* r = RecordOf(proxy);
        if (!r || r->empty || !(r->layerBits & mask)) return false;
        return triggers || !r->trigger;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet also reports pairs that are close but still apart, with a positive distance.
        // Exact touching, at 0, counts as overlap.
        if (cp.getDistance() > 0.0f) return 0.0f;
        // The probe can be on either side of the pair.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == &probe ? w1 : w0;
        ColliderProxy* p = ProxyOfShape(other->getCollisionShape());
        if (!p || !((1u << p->layer) & mask) || (p->trigger && !triggers)) return 0.0f;
        // One collider can yield several contact points, but is listed once.
        if (std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
        return 0.0f;
    }
    const btCollisionObject& probe;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderProxy*> found;
};

}  // namespace

std::vector<Collider*> WorldImpl::OverlapSphere(glm::vec3 center, float radius, uint32_t mask,
                                                bool triggers) {
    btSphereShape sphere(std::max(radius, kMinExtent));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    SphereCollector collector(probe, mask, triggers);
    _world.contactTest(&probe, collector);
    // Ordering by serial makes the result independent of the order in which Bullet visits pairs.
    std::sort(collector.found.begin(), collector.found.end(),
              [](const ColliderProxy* x, const ColliderProxy* y) { return x->serial < y->serial; });
    std::vector<Collider*> result;
    for (ColliderProxy* p : collector.found) result.push_back(p->collider);
    return result;
}

// Appends without clearing out, in _bodies order. RemoveBody moves the last body into the freed
// slot, so an index is not a lasting identity.
void WorldImpl::ReadBodyStates(std::vector<PhysicsWorld::BodyState>& out) const {
    for (const auto& b : _bodies) {
        PhysicsWorld::BodyState state;
        if (const btRigidBody* body = b->body.get()) {
            const btTransform& pose = body->getWorldTransform();
            state.position = ToGlm(pose.getOrigin());
            state.rotation = ToGlm(pose.getRotation());
            state.velocity = ToGlm(body->getLinearVelocity());
            state.angularVelocity = ToGlm(body->getAngularVelocity());
        } else {
            // Without a Bullet body the recorded pose is used, and the velocities keep the
            // defaults of BodyState.
            state.position = b->position;
            state.rotation = b->rotation;
        }
        out.push_back(state);
    }
}

void WorldImpl::ReadColliderPoses(std::vector<std::pair<glm::vec3, glm::quat>>& out) const {
    for (const auto& p : _proxies) {
        // The pose comes from the entity, not from Bullet, and leaves out the collider's own
        // center offset.
        const Entity& e = p->collider->GetEntity();
        out.emplace_back(e.Position(), e.Rotation());
    }
}

}  // namespace salvo::detail
