// The physics world on Bullet: mirroring components into Bullet objects, the fixed step, trigger
// contacts and queries.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"

namespace salvo::detail {

namespace {

// Steps a solid collider without a body must stand still before it counts as static again.
constexpr int kRestSteps = 25;
// Shapes are never thinner than this (a zero-thickness box still makes a usable panel).
constexpr float kMinExtent = 1e-4f;

const btTransform kIdentity = btTransform::getIdentity();

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

std::string Where(const Component& c) {
    return "'" + c.GetEntity().Path() + "'";
}

// The collider a hit on `object` (child `childIndex` of a compound) belongs to.
ColliderProxy* ProxyOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<ColliderProxy*>(shape->getUserPointer()) : nullptr;
}
ColliderProxy* ProxyOfHit(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        return ProxyOfShape(compound->getChildShape(childIndex));
    }
    return ProxyOfShape(shape);
}

}  // namespace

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

// ---- set-up ----

WorldImpl::WorldImpl(PhysicsWorld& o) : owner(o) {
    std::fill(std::begin(matrix), std::end(matrix), kAllLayers);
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

// ---- registration ----

void WorldImpl::AddCollider(Collider& c) {
    auto owned = std::make_unique<ColliderProxy>();
    ColliderProxy& p = *owned;
    p.collider = &c;
    p.serial = c._serial;
    p.regId = ++_nextRegId;
    p.trigger = c.isTrigger;
    p.layer = c.layer;
    p.center = c.center;
    p.friction = c.friction;
    p.bounciness = c.bounciness;
    p.desc = c.Shape();
    Validate(p);
    p.layerBits = 1u << p.layer;
    p.index = _proxies.size();
    _proxies.push_back(std::move(owned));
    Hot hot;
    hot.proxy = &p;
    hot.collider = &c;
    hot.entity = &c.GetEntity();
    _hot.push_back(hot);
    c._proxy = &p;
    c._world = &owner;
}

void WorldImpl::RemoveCollider(Collider& c) {
    ColliderProxy* p = c._proxy;
    if (!p) return;
    if (p->inWorld) {
        if (!p->inTriggerWorld) WakeTouching(p->bt);
        RemoveObject(*p);
    }
    if (p->part) {
        DetachBody(*p->part);
        std::erase(p->part->parts, p);
        p->part = nullptr;
    }
    if (p->wantPart) p->wantPart->needsRebuild = true;
    p->alive = false;
    c._proxy = nullptr;
    c._world = nullptr;
    size_t index = p->index;
    _retiredProxies.push_back(std::move(_proxies[index]));
    if (index + 1 != _proxies.size()) {
        _proxies[index] = std::move(_proxies.back());
        _hot[index] = _hot.back();
        _proxies[index]->index = index;
    }
    _proxies.pop_back();
    _hot.pop_back();
}

void WorldImpl::AddBody(RigidBody& r) {
    auto owned = std::make_unique<BodyRecord>();
    owned->rb = &r;
    owned->kinematicField = r.isKinematic;
    owned->mass = r.mass;
    owned->useGravity = r.useGravity;
    owned->freezeRotation = r.freezeRotation;
    owned->drag = r.drag;
    owned->angularDrag = r.angularDrag;
    owned->dynamic = !r.isKinematic;
    r._record = owned.get();
    r._world = &owner;
    owned->index = _bodies.size();
    _bodies.push_back(std::move(owned));
    for (Collider* c : r.GetEntity().GetComponentsInChildren<Collider>(true)) {
        if (!c->_proxy) continue;
        c->_proxy->placementDirty = true;
        Unquiet(*c->_proxy);
    }
}

void WorldImpl::RemoveBody(RigidBody& r) {
    BodyRecord* b = r._record;
    if (!b) return;
    if (b->body && b->dynamic) {
        r._velocity = ToGlm(b->body->getLinearVelocity());
        r._angularVelocity = ToGlm(b->body->getAngularVelocity());
    }
    if (b->inWorld) {
        WakeTouching(b->bt);
        RemoveObject(*b);
    }
    // Only the body's own colliders can point at it: its parts, and the colliders of its entity
    // and below (the body a collider belongs to is the nearest one above it).
    auto release = [&](ColliderProxy& p) {
        if (p.part != b && p.wantPart != b && p.owner != b) return;
        p.part = nullptr;
        p.wantPart = nullptr;
        p.owner = nullptr;
        p.placementDirty = true;
        p.needsRebuild = true;
        Unquiet(p);
    };
    for (ColliderProxy* p : b->parts) release(*p);
    for (Collider* c : r.GetEntity().GetComponentsInChildren<Collider>(true))
        if (c->_proxy) release(*c->_proxy);
    b->parts.clear();
    b->alive = false;
    r._record = nullptr;
    r._world = nullptr;
    const size_t index = b->index;
    _retiredBodies.push_back(std::move(_bodies[index]));
    if (index + 1 != _bodies.size()) {
        _bodies[index] = std::move(_bodies.back());
        _bodies[index]->index = index;
    }
    _bodies.pop_back();
}

void WorldImpl::Adopt() {
    _adopted = true;
    if (!Engine::Exists()) return;
    Engine& engine = Engine::Get();
    if (engine.FindSubsystem<PhysicsWorld>() != &owner) return;
    // Components that became active before the world was added.
    for (RigidBody* r : engine.FindComponents<RigidBody>())
        if (r->IsActiveAndEnabled() && !r->_world) AddBody(*r);
    for (Collider* c : engine.FindComponents<Collider>())
        if (c->IsActiveAndEnabled() && !c->_world) AddCollider(*c);
}

// ---- Bullet objects ----

void WorldImpl::AddObject(ObjectRecord& r, btCollisionObject* object, int group) {
    r.bt = object;
    object->setUserPointer(&r);
    r.inTriggerWorld = r.type == ObjectRecord::Type::Collider && r.trigger;
    if (r.inTriggerWorld) {
        _triggers.addCollisionObject(object, group, btBroadphaseProxy::AllFilter);
        ++_triggerObjects;
    } else {
        _world.addRigidBody(btRigidBody::upcast(object), group, btBroadphaseProxy::AllFilter);
    }
    r.inWorld = true;
    ++r.version;
}

void WorldImpl::RemoveObject(ObjectRecord& r) {
    if (!r.inWorld) return;
    if (r.inTriggerWorld) {
        _triggers.removeCollisionObject(r.bt);
        --_triggerObjects;
    } else {
        _world.removeRigidBody(btRigidBody::upcast(r.bt));
    }
    r.inWorld = false;
    r.inTriggerWorld = false;
}

void WorldImpl::UpdateAabb(ObjectRecord& r) {
    if (!r.inWorld) return;
    if (r.inTriggerWorld)
        _triggers.updateSingleAabb(r.bt);
    else
        _world.updateSingleAabb(r.bt);
}

void WorldImpl::WakeTouching(btCollisionObject* o) {
    if (!o || !o->getBroadphaseHandle()) return;
    // Bodies resting on something that leaves or changes must not stay asleep in the air. Whatever
    // can touch it shares a broadphase pair with it (solid pairs exist wherever one side moves), so
    // its own pairs name them without a search of the broadphase.
    for (const btBroadphaseProxy* proxy : _pairs.Partners(o->getBroadphaseHandle())) {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other && other != o && !other->isStaticOrKinematicObject() && !other->isActive())
            other->activate();
    }
}

void WorldImpl::BuildShape(ColliderProxy& p) {
    const Collider::ShapeDesc& d = p.desc;
    glm::vec3 s = p.scale;
    std::unique_ptr<btConvexShape> shape;
    switch (d.kind) {
        case Collider::ShapeKind::Box: {
            glm::vec3 half = glm::max(d.size * s * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float minHalf = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(0.04f, 0.5f * minHalf));
            p.minHalfExtent = minHalf;
            shape = std::move(box);
            break;
        }
        case Collider::ShapeKind::Sphere: {
            float r = std::max(d.size.x * std::max({s.x, s.y, s.z}), kMinExtent);
            shape = std::make_unique<btSphereShape>(r);
            p.minHalfExtent = r;
            break;
        }
        case Collider::ShapeKind::Capsule: {
            int a = d.axis;
            float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            float r = std::max(d.size.x * across, kMinExtent);
            float h = d.size.y * s[a];
            float cylinder = std::max(h - 2.0f * r, 0.0f);
            if (a == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (a == 2)
                shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else
                shape = std::make_unique<btCapsuleShape>(r, cylinder);
            p.minHalfExtent = r;
            break;
        }
    }
    shape->setUserPointer(&p);
    if (p.shape) _retiredShapes.push_back(std::move(p.shape));
    p.shape = std::move(shape);
    p.shapeDirty = false;
}

btTransform WorldImpl::ColliderPose(const ColliderProxy& p) const {
    glm::vec3 origin = p.position + p.rotation * (p.center * p.scale);
    return btTransform(ToBt(p.rotation), ToBt(origin));
}

btTransform WorldImpl::BodyTransform(const BodyRecord& b) const {
    return btTransform(ToBt(b.rotation), ToBt(b.position + b.rotation * b.offset));
}

BodyRecord* WorldImpl::BodyOnEntity(const Entity& e) const {
    for (RigidBody* r : e.GetComponents<RigidBody>())
        if (r->_record && r->_world == &owner) return r->_record;
    return nullptr;
}

BodyRecord* WorldImpl::BodyAbove(const Entity& e) const {
    for (const Entity* x = &e; x; x = x->Parent())
        if (BodyRecord* b = BodyOnEntity(*x)) return b;
    return nullptr;
}

void WorldImpl::BuildStandalone(ColliderProxy& p) {
    if (p.inWorld) {
        if (!p.inTriggerWorld) WakeTouching(p.bt);
        RemoveObject(p);
    }
    if (!p.shape) BuildShape(p);
    p.pose = ColliderPose(p);
    p.dynamic = false;
    p.empty = false;
    int group = btBroadphaseProxy::StaticFilter;
    if (p.trigger) {
        // Triggers stay static to Bullet even while moved: only their bounds follow.
        p.object = std::make_unique<btCollisionObject>();
        p.object->setCollisionShape(p.shape.get());
        p.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
        group = btBroadphaseProxy::SensorTrigger;
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, p.shape.get());
        info.m_friction = p.friction;
        info.m_restitution = p.bounciness;
        auto body = std::make_unique<btRigidBody>(info);
        if (p.kinematic) {
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            group = btBroadphaseProxy::KinematicFilter;
        }
        p.object = std::move(body);
    }
    btCollisionObject& o = *p.object;
    o.setWorldTransform(p.pose);
    o.setInterpolationWorldTransform(p.pose);
    AddObject(p, &o, group);
    if (p.kinematic && !p.trigger) o.setActivationState(DISABLE_DEACTIVATION);
    p.needsRebuild = false;
    p.poseDirty = false;
}

void WorldImpl::DetachBody(BodyRecord& b) {
    if (b.inWorld) {
        WakeTouching(b.bt);
        RemoveObject(b);
    }
    b.needsRebuild = true;
}

void WorldImpl::RebuildBody(BodyRecord& b) {
    RigidBody& r = *b.rb;
    btVector3 linear = ToBt(r._velocity), angular = ToBt(r._angularVelocity);
    if (b.body && b.dynamic) {
        linear = b.body->getLinearVelocity();
        angular = b.body->getAngularVelocity();
    }
    if (b.inWorld) {
        WakeTouching(b.bt);
        RemoveObject(b);
    }
    b.body.reset();
    b.compound.reset();
    b.bt = nullptr;

    std::vector<ColliderProxy*> parts;
    for (Collider* c : r.GetEntity().GetComponents<Collider>())
        if (c->_proxy && c->_proxy->wantPart == &b) parts.push_back(c->_proxy);
    for (ColliderProxy* old : b.parts) {
        if (std::find(parts.begin(), parts.end(), old) == parts.end()) {
            old->part = nullptr;
            old->needsRebuild = true;
            if (!old->inPending) {
                old->inPending = true;
                _pending.push_back(old);
            }
        }
    }
    for (ColliderProxy* p : parts) {
        if (p->inWorld) RemoveObject(*p);
        p->object.reset();
        p->bt = nullptr;
        p->part = &b;
        p->owner = &b;
        p->needsRebuild = false;
        if (!p->shape || p->shapeDirty) BuildShape(*p);
    }
    b.parts = parts;

    b.dynamic = !b.kinematicField;
    if (b.dynamic && !(b.mass > 0.0f && std::isfinite(b.mass)))
        throw std::invalid_argument("RigidBody on " + Where(r) + ": mass must be above 0 (got " +
                                    std::to_string(b.mass) + ")");
    btCollisionShape* shape = &b.emptyShape;
    b.offset = glm::vec3(0.0f);
    b.layerBits = 0;
    b.empty = parts.empty();
    float friction = 0.0f, restitution = 0.0f, minHalf = 1e30f;
    for (ColliderProxy* p : parts) {
        b.layerBits |= p->layerBits;
        friction += p->friction;
        restitution += p->bounciness;
        minHalf = std::min(minHalf, p->minHalfExtent);
    }
    if (parts.size() == 1) {
        ColliderProxy& p = *parts[0];
        shape = p.shape.get();
        b.offset = p.center * p.scale;
        p.localInBody = kIdentity;
    } else if (parts.size() > 1) {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        for (ColliderProxy* p : parts) {
            p->localInBody = btTransform(btQuaternion::getIdentity(), ToBt(p->center * p->scale));
            b.compound->addChildShape(p->localInBody, p->shape.get());
        }
        shape = b.compound.get();
    }
    if (!parts.empty()) {
        friction /= static_cast<float>(parts.size());
        restitution /= static_cast<float>(parts.size());
    } else {
        friction = 0.5f;
    }

    float mass = b.dynamic ? b.mass : 0.0f;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (b.dynamic) {
        if (b.empty)
            inertia = btVector3(1.0f, 1.0f, 1.0f) * (0.1f * mass);
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = friction;
    info.m_restitution = restitution;
    info.m_linearDamping = std::clamp(1.0f - std::exp(-std::max(b.drag, 0.0f)), 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(1.0f - std::exp(-std::max(b.angularDrag, 0.0f)), 0.0f, 1.0f);
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    int group = btBroadphaseProxy::DefaultFilter;
    if (!b.dynamic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        group = btBroadphaseProxy::KinematicFilter;
    }
    if (b.empty) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.dynamic && !b.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (b.freezeRotation) body.setAngularFactor(0.0f);
    if (b.dynamic && !b.empty) {
        // Small fast bodies sweep against solids instead of tunnelling through them.
        body.setCcdMotionThreshold(minHalf);
        body.setCcdSweptSphereRadius(0.9f * minHalf);
    }
    btTransform t = BodyTransform(b);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    AddObject(b, &body, group);
    if (b.dynamic && !b.useGravity) body.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    if (b.dynamic) {
        body.setLinearVelocity(linear);
        body.setAngularVelocity(b.freezeRotation ? btVector3(0, 0, 0) : angular);
        body.activate(true);
    } else {
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    b.needsRebuild = false;
    UpdatePartPoses(b, false);
}

void WorldImpl::UpdatePartPoses(BodyRecord& b, bool step) {
    if (!b.body) return;
    const btTransform& t = b.body->getWorldTransform();
    for (ColliderProxy* p : b.parts) {
        p->pose = t * p->localInBody;
        if (step) MarkStep(*p);
    }
}

void WorldImpl::MarkStep(ColliderProxy& p) {
    if (p.inStepList) return;
    p.inStepList = true;
    _stepList.push_back(&p);
}

// ---- sync ----

bool WorldImpl::ReadChain(ObjectRecord& r, const Entity& e) {
    auto same = [](const ChainLink& l, const Entity* x) {
        return l.entity == x && l.position == x->LocalPosition() && l.rotation == x->LocalRotation() &&
               l.scale == x->LocalScale();
    };
    Chain& chain = r.chain;
    bool changed = !same(chain.self, &e);
    if (!changed) {
        size_t i = 0;
        for (const Entity* x = e.Parent(); x; x = x->Parent(), ++i) {
            if (i >= chain.up.size() || !same(chain.up[i], x)) {
                changed = true;
                break;
            }
        }
        if (!changed && i != chain.up.size()) changed = true;
    }
    if (!changed) return false;
    chain.self = {&e, e.LocalPosition(), e.LocalRotation(), e.LocalScale()};
    chain.up.clear();
    for (const Entity* x = e.Parent(); x; x = x->Parent())
        chain.up.push_back({x, x->LocalPosition(), x->LocalRotation(), x->LocalScale()});
    return true;
}

bool WorldImpl::Unchanged(const Hot& h) {
    const Collider& c = *h.collider;
    // The entity's transform version changes with any change of its or an ancestor's transform
    // or of its parent: one comparison stands for the walk up the chain.
    if (h.entity->TransformVersion() != h.transformVersion) return false;
    return c.isTrigger == h.isTrigger && c.layer == h.layer && c.center == h.center &&
           c.friction == h.friction && c.bounciness == h.bounciness && c.Shape() == h.desc;
}

void WorldImpl::Snapshot(Hot& h) {
    const ColliderProxy& p = *h.proxy;
    const Collider& c = *h.collider;
    const Entity& e = *h.entity;
    h.transformVersion = e.TransformVersion();
    h.isTrigger = c.isTrigger;
    h.layer = c.layer;
    h.center = c.center;
    h.friction = c.friction;
    h.bounciness = c.bounciness;
    h.desc = c.Shape();
    // Nothing left to do for it while nothing changes: at rest, in the world, past its first step.
    h.quiet = !p.kinematic && p.hasStepPose && !p.movedSinceStep && !p.needsRebuild && !p.placementDirty &&
              !p.shapeDirty && !p.poseDirty && p.wantPart == p.part;
}

void WorldImpl::PollCollider(ColliderProxy& p, bool step) {
    Collider& c = *p.collider;
    if (c.isTrigger != p.trigger || c.layer != p.layer) {
        p.trigger = c.isTrigger;
        p.layer = c.layer;
        Validate(p);
        p.layerBits = 1u << p.layer;
        p.placementDirty = true;
        p.needsRebuild = true;
        if (p.part) p.part->needsRebuild = true;
    }
    Collider::ShapeDesc d = c.Shape();
    if (d != p.desc) {
        p.desc = d;
        Validate(p);
        p.shapeDirty = true;
    }
    bool moved = false;
    if (c.center != p.center) {
        p.center = c.center;
        Validate(p);
        moved = true;
        if (p.part) p.part->needsRebuild = true;
    }
    if (c.friction != p.friction || c.bounciness != p.bounciness) {
        p.friction = c.friction;
        p.bounciness = c.bounciness;
        if (p.part)
            p.part->needsRebuild = true;
        else if (p.object) {
            p.object->setFriction(p.friction);
            p.object->setRestitution(p.bounciness);
        }
    }
    const Entity& e = c.GetEntity();
    const Entity* firstParent = p.chain.Parent();
    if (ReadChain(p, e)) {
        moved = true;
        if (e.Parent() != firstParent) p.placementDirty = true;
        p.position = e.Position();
        p.rotation = e.Rotation();
        if (!Finite(p.position) || !Finite(p.rotation))
            throw std::invalid_argument("collider on " + Where(c) + ": the entity's transform is not finite");
        glm::vec3 s = glm::abs(e.LossyScale());
        if (s != p.scale) {
            p.scale = s;
            p.shapeDirty = true;
            if (p.part) p.part->needsRebuild = true;
        }
    }
    if (p.shapeDirty) {
        BuildShape(p);
        if (p.part)
            p.part->needsRebuild = true;
        else
            p.needsRebuild = true;
    }
    if (p.placementDirty) {
        p.placementDirty = false;
        BodyRecord* want = p.trigger ? nullptr : BodyOnEntity(e);
        BodyRecord* above = BodyAbove(e);
        if (want != p.wantPart || want != p.part) {
            if (p.part) p.part->needsRebuild = true;
            if (want) want->needsRebuild = true;
            if (!want) p.needsRebuild = true;
        }
        p.wantPart = want;
        if (!want && above != p.owner) p.needsRebuild = true;
        if (!want) p.owner = above;
    }
    if (!p.part && !p.wantPart && !p.trigger && step) {
        // A solid collider moved by code acts as kinematic while it moves, so it pushes bodies.
        bool movedNow = moved || p.movedSinceStep;
        if (movedNow) {
            p.restSteps = 0;
            if (!p.kinematic && p.hasStepPose) {
                p.kinematic = true;
                p.needsRebuild = true;
            }
        } else if (p.kinematic && ++p.restSteps >= kRestSteps) {
            p.kinematic = false;
            p.needsRebuild = true;
        }
    }
    if (step) {
        if (moved || p.movedSinceStep || !p.hasStepPose) MarkStep(p);
        p.movedSinceStep = false;
    } else if (moved) {
        p.movedSinceStep = true;
    }
    if (moved && !p.part) {
        p.pose = ColliderPose(p);
        ++p.version;
        p.poseDirty = true;
    }
    if ((p.needsRebuild || p.poseDirty) && !p.inPending) {
        p.inPending = true;
        _pending.push_back(&p);
    }
}

void WorldImpl::PollBody(BodyRecord& b, bool step) {
    RigidBody& r = *b.rb;
    if (r.isKinematic != b.kinematicField || r.mass != b.mass || r.useGravity != b.useGravity ||
        r.freezeRotation != b.freezeRotation || r.drag != b.drag || r.angularDrag != b.angularDrag) {
        b.kinematicField = r.isKinematic;
        b.mass = r.mass;
        b.useGravity = r.useGravity;
        b.freezeRotation = r.freezeRotation;
        b.drag = r.drag;
        b.angularDrag = r.angularDrag;
        b.needsRebuild = true;
    }
    const Entity& e = r.GetEntity();
    bool moved = ReadChain(b, e);
    if (moved) {
        b.position = e.Position();
        b.rotation = e.Rotation();
        if (!Finite(b.position) || !Finite(b.rotation))
            throw std::invalid_argument("RigidBody on " + Where(r) +
                                        ": the entity's transform is not finite");
    }
    if (b.needsRebuild) {
        RebuildBody(b);
        if (step)
            for (ColliderProxy* p : b.parts) MarkStep(*p);
        return;
    }
    if (!moved || !b.body) return;
    // A kinematic body follows its entity; a dynamic one whose entity was moved by code jumps there.
    btTransform t = BodyTransform(b);
    b.body->setWorldTransform(t);
    if (b.dynamic) {
        b.body->setInterpolationWorldTransform(t);
        b.body->activate(true);
    }
    _world.updateSingleAabb(b.body.get());
    ++b.version;
    UpdatePartPoses(b, step);
}

void WorldImpl::Sync(bool step) {
    if (!_adopted) Adopt();
    if (_matrixDirty) {
        // Pairs are filtered when they form: re-adding every object re-filters them all.
        _matrixDirty = false;
        for (auto& p : _proxies) {
            if (!p->part) p->needsRebuild = true;
            Unquiet(*p);
        }
        for (auto& b : _bodies) b->needsRebuild = true;
    }
    // Colliders, their components and entities lie all over the heap: fetch a few ahead.
    constexpr size_t kAhead = 10;
    for (size_t i = 0, n = _hot.size(); i < n; ++i) {
        if (i + kAhead < n) {
            const Hot& next = _hot[i + kAhead];
            __builtin_prefetch(next.collider);
            __builtin_prefetch(reinterpret_cast<const char*>(next.collider) + 64);
            // The entity's transform sits past its name and tag.
            __builtin_prefetch(reinterpret_cast<const char*>(next.entity) + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(next.entity) + 128);
        }
        Hot& h = _hot[i];
        if (h.quiet && Unchanged(h)) continue;
        PollCollider(*h.proxy, step);
        Snapshot(h);
    }
    for (size_t i = 0; i < _bodies.size(); ++i) PollBody(*_bodies[i], step);
    for (size_t i = 0; i < _pending.size(); ++i) {
        ColliderProxy& p = *_pending[i];
        p.inPending = false;
        if (p.part || !p.alive) continue;
        if (p.needsRebuild) {
            BuildStandalone(p);
        } else if (p.poseDirty && p.object) {
            p.object->setWorldTransform(p.pose);
            if (!p.kinematic) p.object->setInterpolationWorldTransform(p.pose);
            UpdateAabb(p);
            p.poseDirty = false;
        }
    }
    _pending.clear();
    FreeRetired();
}

void WorldImpl::FreeRetired() {
    if (_delivering) return;
    _retiredBodies.clear();
    _retiredProxies.clear();
    _retiredShapes.clear();
}

// ---- the step ----

void WorldImpl::Step(float dt) {
    ++_step;
    Sync(true);
    _world.stepSimulation(dt, 0);

    bool dynamicMoved = false;
    for (auto& up : _bodies) {
        BodyRecord& b = *up;
        if (!b.dynamic || !b.inWorld || !b.body->isActive()) continue;
        const btTransform& t = b.body->getWorldTransform();
        glm::quat rot = glm::normalize(ToGlm(t.getRotation()));
        glm::vec3 pos = ToGlm(t.getOrigin()) - rot * b.offset;
        Entity& e = b.rb->GetEntity();
        e.SetPosition(pos);
        e.SetRotation(rot);
        // Read back what the entity holds, so that the next sync sees no move by code.
        ReadChain(b, e);
        b.position = e.Position();
        b.rotation = e.Rotation();
        ++b.version;
        UpdatePartPoses(b, true);
        if (_triggerObjects > 0) _world.updateSingleAabb(b.body.get());
        dynamicMoved = true;
    }
    if (dynamicMoved) {
        // Colliders riding on dynamic bodies without being part of their shape (triggers, children).
        for (auto& up : _proxies) {
            ColliderProxy& p = *up;
            if (p.part || !p.owner || !p.owner->dynamic || !p.object) continue;
            const Entity& e = p.collider->GetEntity();
            if (!ReadChain(p, e)) continue;
            p.position = e.Position();
            p.rotation = e.Rotation();
            p.pose = ColliderPose(p);
            ++p.version;
            p.object->setWorldTransform(p.pose);
            p.object->setInterpolationWorldTransform(p.pose);
            UpdateAabb(p);
            MarkStep(p);
        }
    }

    EvaluateContacts();
    for (ColliderProxy* p : _stepList) {
        p->stepPose = p->pose;
        p->hasStepPose = true;
        p->inStepList = false;
    }
    _stepList.clear();
    Deliver();
    FreeRetired();
}

// ---- trigger contacts ----

void WorldImpl::AddCandidate(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    ObjectRecord* a = RecordOf(p0);
    ObjectRecord* b = RecordOf(p1);
    if (!a || !b || !(a->trigger || b->trigger)) return;
    if (a > b) {
        std::swap(a, b);
        std::swap(p0, p1);
    }
    PairKey key{a, b};
    if (_candidateIndex.count(key)) return;
    _candidateIndex.emplace(key, _candidates.size());
    _candidates.push_back({a,
                           b,
                           static_cast<btCollisionObject*>(p0->m_clientObject),
                           static_cast<btCollisionObject*>(p1->m_clientObject),
                           0,
                           0,
                           {},
                           {}});
}

void WorldImpl::DropCandidate(ObjectRecord* a, ObjectRecord* b) {
    if (a > b) std::swap(a, b);
    auto it = _candidateIndex.find(PairKey{a, b});
    if (it == _candidateIndex.end()) return;
    size_t index = it->second;
    _candidateIndex.erase(it);
    // Its contacts outlive it until the end of the step: an object rebuilt or re-filed gets a new
    // pair that takes them up again, without a second entry.
    for (Contact& contact : _candidates[index].contacts) {
        contact.touching = false;
        _loose.insert_or_assign(contact.key, std::move(contact));
    }
    if (index + 1 != _candidates.size()) {
        _candidates[index] = std::move(_candidates.back());
        _candidateIndex[PairKey{_candidates[index].a, _candidates[index].b}] = index;
    }
    _candidates.pop_back();
}

void WorldImpl::RemoveCandidate(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    ObjectRecord* a = RecordOf(p0);
    ObjectRecord* b = RecordOf(p1);
    if (a && b) DropCandidate(a, b);
}

namespace {

// Collects the collider pairs of two objects whose shapes overlap.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    explicit OverlapCollector(const WorldImpl& w, std::vector<std::pair<ColliderProxy*, ColliderProxy*>>& out)
        : world(w), touching(out) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0.0f) return 0.0f;
        ColliderProxy* p = ProxyOfShape(w0->getCollisionShape());
        ColliderProxy* q = ProxyOfShape(w1->getCollisionShape());
        if (!p || !q || p == q) return 0.0f;
        if (!(p->trigger || q->trigger)) return 0.0f;
        if (!world.LayersMeet(p->layerBits, q->layerBits)) return 0.0f;
        if (p->regId > q->regId) std::swap(p, q);
        for (auto& t : touching)
            if (t.first == p && t.second == q) return 0.0f;
        touching.emplace_back(p, q);
        return 0.0f;
    }
    const WorldImpl& world;
    std::vector<std::pair<ColliderProxy*, ColliderProxy*>>& touching;
};

// Collects what a moving collider's path crossed: only pairs that hold a trigger.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    SweepCollector(const WorldImpl& w, ColliderProxy& m) : world(w), mover(m) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ObjectRecord* r = RecordOf(proxy);
        if (!r || r->empty || r == &mover || (mover.part && r == mover.part)) return false;
        if (mover.owner && r->owner == mover.owner) return false;
        if (!(mover.trigger || r->trigger)) return false;
        return world.LayersMeet(mover.layerBits, r->layerBits);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* q = ProxyOfHit(result.m_hitCollisionObject, child);
        if (q && q != &mover && (mover.trigger || q->trigger) &&
            world.LayersMeet(mover.layerBits, q->layerBits) &&
            std::find(hits.begin(), hits.end(), q) == hits.end())
            hits.push_back(q);
        return m_closestHitFraction;  // keep going: every crossing counts
    }
    const WorldImpl& world;
    ColliderProxy& mover;
    std::vector<ColliderProxy*> hits;
};

}  // namespace

void WorldImpl::Narrow(Candidate& c) {
    // Each shape lies inside its object's box in the broadphase: boxes apart, shapes apart. The
    // broadphase pairs objects by wider boxes of its own, so many candidates stop here.
    const btBroadphaseProxy* ha = c.oa->getBroadphaseHandle();
    const btBroadphaseProxy* hb = c.ob->getBroadphaseHandle();
    if (ha && hb && !TestAabbAgainstAabb2(ha->m_aabbMin, ha->m_aabbMax, hb->m_aabbMin, hb->m_aabbMax)) return;
    OverlapCollector collector(*this, c.touching);
    _overlaps.contactPairTest(c.oa, c.ob, collector);
}

size_t WorldImpl::CandidateIndexOf(const ColliderProxy& p, const ColliderProxy& q) const {
    // The records the broadphase pairs: a body's for a solid part of it, the collider's own else.
    auto objectOf = [](const ColliderProxy& c) -> const ObjectRecord* {
        if (c.part) return c.part;
        return &c;
    };
    const ObjectRecord* a = objectOf(p);
    const ObjectRecord* b = objectOf(q);
    if (a > b) std::swap(a, b);
    auto it = _candidateIndex.find(PairKey{a, b});
    return it == _candidateIndex.end() ? kNoCandidate : it->second;
}

WorldImpl::Candidate* WorldImpl::CandidateOf(const ColliderProxy& p, const ColliderProxy& q) {
    const size_t index = CandidateIndexOf(p, q);
    return index == kNoCandidate ? nullptr : &_candidates[index];
}

void WorldImpl::Touch(ColliderProxy& p, ColliderProxy& q, bool swept, Candidate* pair) {
    const ContactKey key = KeyOf(p, q);
    // A path that crosses a collider it was already touching says nothing about the end pose.
    auto see = [&](Contact& contact) {
        if (swept) return;
        contact.seen = _step;
        contact.touching = true;
    };
    if (pair) {
        for (Contact& contact : pair->contacts) {
            if (contact.key == key) return see(contact);
        }
    }
    if (auto it = _loose.find(key); it != _loose.end()) {
        see(it->second);
        if (pair) {
            pair->contacts.push_back(std::move(it->second));
            _loose.erase(it);
        }
        return;
    }
    // The trigger's side hears first; between two triggers, the older collider.
    ColliderProxy* first = &p;
    ColliderProxy* second = &q;
    if (first->trigger != second->trigger ? !first->trigger : first->serial > second->serial)
        std::swap(first, second);
    const uint64_t lo = std::min(p.serial, q.serial), hi = std::max(p.serial, q.serial);
    _events.push_back({first, second, lo, hi});
    Contact contact{key, _step, !swept, Ref<Collider>(first->collider), Ref<Collider>(second->collider),
                    lo,  hi};
    if (pair)
        pair->contacts.push_back(std::move(contact));
    else
        _loose.emplace(key, std::move(contact));
}

void WorldImpl::Sweep(ColliderProxy& p) {
    float distance = (p.pose.getOrigin() - p.stepPose.getOrigin()).length();
    if (distance <= std::max(0.5f * p.minHalfExtent, kMinExtent) || distance > owner.maxSweepDistance) return;
    SweepCollector collector(*this, p);
    _world.convexSweepTest(p.shape.get(), p.stepPose, p.pose, collector);
    for (ColliderProxy* q : collector.hits) Touch(p, *q, true, CandidateOf(p, *q));
}

void WorldImpl::EvaluateContacts() {
    for (Candidate& c : _candidates) {
        if (c.a->version != c.va || c.b->version != c.vb) {
            c.touching.clear();
            Narrow(c);
            c.va = c.a->version;
            c.vb = c.b->version;
            for (Contact& contact : c.contacts) contact.touching = false;
            for (auto& [p, q] : c.touching) Touch(*p, *q, false, &c);
        } else {
            // Nothing moved: what touched in the last step still does.
            for (Contact& contact : c.contacts)
                if (contact.touching) contact.seen = _step;
        }
    }
    if (_triggerObjects > 0) {
        for (ColliderProxy* p : _stepList)
            if (p->hasStepPose && p->alive && p->shape) Sweep(*p);
    }
    // A contact not seen in this step has ended: its shapes parted, or a collider left the world
    // (its pairs are gone, and a collider that joins again is a new one).
    for (Candidate& c : _candidates) EndUnseen(c.contacts);
    for (auto it = _loose.begin(); it != _loose.end();) {
        if (it->second.seen != _step) {
            End(it->second);
            it = _loose.erase(it);
        } else {
            ++it;
        }
    }
}

void WorldImpl::EndUnseen(std::vector<Contact>& contacts) {
    for (size_t i = 0; i < contacts.size();) {
        Contact& c = contacts[i];
        if (c.seen == _step) {
            ++i;
            continue;
        }
        End(c);
        if (&c != &contacts.back()) c = std::move(contacts.back());
        contacts.pop_back();
    }
}

namespace {

using TriggerHook = void (Component::*)(Collider&);

// Calls the hook (OnTriggerContact or OnTriggerExit) with `other` on each active component of
// `recipient`, while both stay alive.
void CallAll(const Ref<Entity>& recipient, const Ref<Entity>& otherEntity, Collider& other,
             TriggerHook hook = &Component::OnTriggerContact) {
    for (size_t i = 0;; ++i) {
        Entity* e = recipient.Get();
        if (!e || !otherEntity.Get() || i >= e->Components().size()) return;
        Component* c = e->Components()[i].get();
        if (c->IsActiveAndEnabled()) (c->*hook)(other);
    }
}

// The entity of a collider's body when the body sits on an ancestor, or null.
Ref<Entity> BodyEntityOf(const Collider& c) {
    RigidBody* body = c.AttachedRigidBody();
    if (!body || &body->GetEntity() == &c.GetEntity()) return {};
    return Ref<Entity>(body->GetEntity());
}

}  // namespace

void WorldImpl::DeliverExits() {
    if (_exits.empty()) return;
    std::vector<Contact> exits;
    exits.swap(_exits);
    std::sort(exits.begin(), exits.end(),
              [](const Contact& x, const Contact& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
    _delivering = true;
    // Each side that is still in the world hears that the other, which still exists, has gone; a
    // collider that was destroyed has nobody left to tell, and nothing left to name.
    for (const Contact& ev : exits) {
        Collider* a = ev.first.Get();
        Collider* b = ev.second.Get();
        if (!a || !b) continue;
        const Ref<Entity> ea(a->GetEntity()), eb(b->GetEntity());
        if (a->InWorld()) {
            CallAll(ea, eb, *b, &Component::OnTriggerExit);
            if (Ref<Entity> body = BodyEntityOf(*a)) CallAll(body, eb, *b, &Component::OnTriggerExit);
        }
        if (ev.second.Get() && ev.first.Get() && b->InWorld()) {
            CallAll(eb, ea, *a, &Component::OnTriggerExit);
            if (Ref<Entity> body = BodyEntityOf(*b)) CallAll(body, ea, *a, &Component::OnTriggerExit);
        }
    }
    _delivering = false;
}

void WorldImpl::Deliver() {
    DeliverExits();
    if (_events.empty()) return;
    std::vector<Event> events;
    events.swap(_events);
    std::sort(events.begin(), events.end(),
              [](const Event& x, const Event& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
    _delivering = true;
    struct Side {
        Ref<Entity> entity;
        Ref<Entity> bodyEntity;
    };
    auto sideOf = [](ColliderProxy& p) {
        Side s{Ref<Entity>(p.collider->GetEntity()), {}};
        if (p.owner && p.owner->alive && &p.owner->rb->GetEntity() != &p.collider->GetEntity())
            s.bodyEntity = Ref<Entity>(p.owner->rb->GetEntity());
        return s;
    };
    for (const Event& ev : events) {
        // A collider that left the world during an earlier contact of this step hears no more.
        if (!ev.first->alive || !ev.second->alive) continue;
        Collider& a = *ev.first->collider;
        Collider& b = *ev.second->collider;
        Side sa = sideOf(*ev.first), sb = sideOf(*ev.second);
        CallAll(sa.entity, sb.entity, b);
        if (sa.bodyEntity) CallAll(sa.bodyEntity, sb.entity, b);
        CallAll(sb.entity, sa.entity, a);
        if (sb.bodyEntity) CallAll(sb.bodyEntity, sa.entity, a);
    }
    _delivering = false;
}

bool WorldImpl::InContact(const ColliderProxy& a, const ColliderProxy& b) const {
    const ContactKey key = KeyOf(a, b);
    if (_loose.count(key)) return true;
    const size_t index = CandidateIndexOf(a, b);
    if (index == kNoCandidate) return false;
    const std::vector<Contact>& contacts = _candidates[index].contacts;
    return std::any_of(contacts.begin(), contacts.end(), [&](const Contact& c) { return c.key == key; });
}

// ---- queries ----

float WorldImpl::RayLength(glm::vec3 origin, glm::vec3 dir, float maxDistance) {
    // A ray only needs to reach the far side of everything in the world; shorter rays keep
    // Bullet's single-precision hit fractions accurate.
    btVector3 lo, hi;
    _broadphase.getBroadphaseAabb(lo, hi);
    float reach = 0.0f;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
        reach = std::max(reach, glm::dot(corner - origin, dir));
    }
    return std::min({maxDistance, reach + 1.0f, PhysicsWorld::kFarDistance});
}

namespace {

struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(uint32_t m, bool t, bool a) : mask(m), triggers(t), all(a) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        ObjectRecord* r = RecordOf(proxy);
        if (!r || r->empty || !(r->layerBits & mask)) return false;
        return triggers || !r->trigger;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = ProxyOfHit(result.m_collisionObject, child);
        if (!p || !p->alive || !((1u << p->layer) & mask) || (p->trigger && !triggers))
            return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                         : result.m_collisionObject->getWorldTransform().getBasis() *
                                               result.m_hitNormalLocal;
        if (all) {
            hits.push_back({p, result.m_hitFraction, n});
            return m_closestHitFraction;
        }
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
    std::sort(collector.hits.begin(), collector.hits.end(),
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
        if (cp.getDistance() > 0.0f) return 0.0f;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == &probe ? w1 : w0;
        ColliderProxy* p = ProxyOfShape(other->getCollisionShape());
        if (!p || !((1u << p->layer) & mask) || (p->trigger && !triggers)) return 0.0f;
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
    std::sort(collector.found.begin(), collector.found.end(),
              [](const ColliderProxy* x, const ColliderProxy* y) { return x->serial < y->serial; });
    std::vector<Collider*> result;
    for (ColliderProxy* p : collector.found) result.push_back(p->collider);
    return result;
}

}  // namespace salvo::detail
