// The physics world on Bullet: its set-up and the callbacks Bullet makes into it. Registration,
// building Bullet objects, sync, the step, trigger contacts and queries each have a file of their
// own beside this one (world_*.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

// ---- Bullet callbacks ----

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    ObjectRecord* a = RecordOf(p0);
    ObjectRecord* b = RecordOf(p1);
    if (!a || !b) return false;
    if (a->empty || b->empty) return false;
    if (a->owner && a->owner == b->owner) return false;
    if (!world.LayersMeet(a->layerBits, b->layerBits)) return false;
    if (a->trigger || b->trigger) return true;
    return a->dynamic || b->dynamic;
}

btBroadphasePair* PairTracker::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    world.AddCandidate(p0, p1);
    return nullptr;
}

void* PairTracker::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) {
    world.RemoveCandidate(p0, p1);
    return nullptr;
}

void PairTracker::removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) {
    // Never called for the pair cache's internal callback: the cache removes a proxy's pairs one by
    // one, and each removal reaches removeOverlappingPair above.
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    ObjectRecord* ra = RecordOf(a);
    ObjectRecord* rb = RecordOf(b);
    if (ra && rb) {
        if (ra->trigger || rb->trigger || ra->empty || rb->empty) return false;
        if (ra->owner && ra->owner == rb->owner) return false;
    }
    return btCollisionDispatcher::needsCollision(a, b);
}

OverlapDispatcher::OverlapDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    // Two capsules meet in the general convex test: every pair the configuration sends there
    // takes the one with the overlap-only solver instead.
    btCollisionAlgorithmCreateFunc* general =
        config->getClosestPointsAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
    for (int a = 0; a < MAX_BROADPHASE_COLLISION_TYPES; ++a)
        for (int b = 0; b < MAX_BROADPHASE_COLLISION_TYPES; ++b) {
            if (config->getClosestPointsAlgorithmCreateFunc(a, b) == general)
                registerClosestPointsCreateFunc(a, b, &_convexConvex);
            if (config->getCollisionAlgorithmCreateFunc(a, b) == general)
                registerCollisionCreateFunc(a, b, &_convexConvex);
        }
}

// ---- set-up ----

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o) {
    std::fill(std::begin(matrix), std::end(matrix), kAllLayers);
    _broadphase.world = this;
    _probe.setCollisionShape(&_probeShape);
    _broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&_filter);
    _broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&_tracker);
    // Resting objects keep their bounds: only moved ones are refreshed.
    _world.setForceUpdateAllAabbs(false);
    // The broadphase keeps each moving box inside a wider one, stretched half the box's size the
    // way it moves, and re-files the box (and looks for its new pairs) only once it leaves that: a
    // marching group then costs a few re-filings a second, not one a step. Pairs of wider boxes
    // are only candidates; the narrow tests decide what touches.
    _broadphase.m_prediction = 0.5f;
    _world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
}

WorldImpl::~WorldImpl() {
    // The broadphase is torn down after the records it would tell.
    _broadphase.world = nullptr;
    for (const uint32_t slot : _liveSensors)
        if (SphereSensor* c = _sensors[slot].follows) {
            c->_id = {};
            c->_world = nullptr;
        }
    for (auto& g : _groups) {
        for (auto& m : g->members) {
            m->collider->_proxy = nullptr;
            m->collider->_world = nullptr;
        }
        if (g->inWorld) RemoveObject(*g);
        g->component->_record = nullptr;
        g->component->_world = nullptr;
    }
    for (auto& p : _proxies) {
        if (p->inWorld) RemoveObject(*p);
        p->collider->_proxy = nullptr;
        p->collider->_world = nullptr;
    }
    for (auto& b : _bodies) {
        if (b->inWorld) RemoveObject(*b);
        b->rb->_record = nullptr;
        b->rb->_world = nullptr;
    }
    _candidates.clear();
    _candidateIndex.clear();
    // Bodies refer to collider shapes: drop them first.
    _bodies.clear();
    _retiredBodies.clear();
    _groups.clear();
    _retiredGroups.clear();
    _proxies.clear();
    _hot.clear();
    _retiredProxies.clear();
    _retiredShapes.clear();
}

bool WorldImpl::LayersMeet(uint32_t a, uint32_t b) const {
    while (a) {
        int bit = __builtin_ctz(a);
        if (matrix[bit] & b) return true;
        a &= a - 1;
    }
    return false;
}

void WorldImpl::SetGravity(const btVector3& g) {
    // Bullet copies the world's gravity into each body when it is added: update those already in.
    _world.setGravity(g);
    for (auto& b : _bodies) {
        if (!b->body || !b->dynamic || !b->useGravity) continue;
        b->body->setGravity(g);
        b->body->activate(true);
    }
}

void WorldImpl::Validate(const ColliderProxy& p) const {
    const Collider& c = *p.collider;
    auto fail = [&](const std::string& what) {
        throw std::invalid_argument("collider on " + Where(c) + ": " + what);
    };
    if (c.layer < 0 || c.layer >= kPhysicsLayerCount)
        fail("layer " + std::to_string(c.layer) + " is outside 0..31");
    if (!Finite(c.center)) fail("center is not finite");
    const Collider::ShapeDesc& d = p.desc;
    if (!Finite(d.size)) fail("size is not finite");
    switch (d.kind) {
        case Collider::ShapeKind::Box:
            if (d.size.x < 0 || d.size.y < 0 || d.size.z < 0) fail("box size has a negative edge");
            break;
        case Collider::ShapeKind::Sphere:
            if (d.size.x < 0) fail("sphere radius is negative");
            break;
        case Collider::ShapeKind::Capsule:
            if (d.size.x < 0 || d.size.y < 0) fail("capsule radius or height is negative");
            if (d.axis < 0 || d.axis > 2)
                fail("capsule axis " + std::to_string(d.axis) + " is not 0, 1 or 2");
            break;
    }
}

}  // namespace salvo::detail
