// The physics world on Bullet: building the Bullet objects, shapes and bodies of the components.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"
#include "platform/maths.h"

namespace salvo::detail {

// ---- Bullet objects ----

void WorldImpl::AddObject(ObjectRecord& r, btCollisionObject* object, int group) {
    // The record and the Bullet object point at each other from here on; the user pointer is how a
    // Bullet object leads back to its record.
    r.bt = object;
    object->setUserPointer(&r);
    // Which world holds the object is fixed at this moment. RemoveObject and UpdateAabb go by this
    // flag and not by the trigger setting, so an object whose trigger setting changes later is
    // still taken out of the world it was put in. Bodies go to the solid world whatever their
    // trigger flag says.
    r.inTriggerWorld = r.type != ObjectRecord::Type::Body && r.trigger;
    if (r.inTriggerWorld) {
        _triggers.addCollisionObject(object, group, btBroadphaseProxy::AllFilter);
        ++_triggerObjects;
    } else {
        // The upcast works because solid colliders without a body are also built as btRigidBody,
        // with zero mass.
        _world.addRigidBody(btRigidBody::upcast(object), group, btBroadphaseProxy::AllFilter);
    }
    r.inWorld = true;
    ++r.version;
}

void WorldImpl::RemoveObject(ObjectRecord& r) {
    // Removing a record that is not in a world does nothing, so callers need not check first.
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

// Must run before the object is removed, since removal takes its broadphase handle and pairs with
// it and there would be no partners left to wake.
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

// Builds the shape from the descriptor and the scale, with sizes held at or above kMinExtent so
// that nothing becomes flat or empty. It also records the smallest half extent, which RebuildBody
// uses to set up sweeping.
void WorldImpl::BuildShape(ColliderProxy& p) {
    const Collider::ShapeDesc& d = p.desc;
    glm::vec3 s = p.scale;
    std::unique_ptr<btConvexShape> shape;
    switch (d.kind) {
        case Collider::ShapeKind::Box: {
            glm::vec3 half = glm::max(d.size * s * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float minHalf = std::min({half.x, half.y, half.z});
            // The margin is at most 0.04 and never more than half the thinnest half extent. A
            // plate 0.1 thick has a half extent of 0.05 and gets a margin of 0.025, so its inner
            // box keeps some thickness.
            box->setMargin(std::min(0.04f, 0.5f * minHalf));
            p.minHalfExtent = minHalf;
            shape = std::move(box);
            break;
        }
        case Collider::ShapeKind::Sphere: {
            // A sphere cannot be stretched, so the largest scale axis sets its radius.
            float r = std::max(d.size.x * std::max({s.x, s.y, s.z}), kMinExtent);
            shape = std::make_unique<btSphereShape>(r);
            p.minHalfExtent = r;
            break;
        }
        case Collider::ShapeKind::Capsule: {
            int a = d.axis;
            // The radius follows the larger of the two scales across the axis. The remainder picks
            // the other two axes: for axis 1 they are 2 and 0.
            float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            float r = std::max(d.size.x * across, kMinExtent);
            float h = d.size.y * s[a];
            // The height includes both caps, while Bullet wants only the straight part between
            // them. Radius 0.5 and height 2 along Y at scale (2, 3, 1) give a radius of 1, a full
            // height of 6 and a straight part of 4. A height below twice the radius leaves a
            // sphere.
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
    // The old shape is set aside and not destroyed, because a Bullet object built on it may still
    // hold the raw pointer.
    if (p.shape) _retiredShapes.push_back(std::move(p.shape));
    p.shape = std::move(shape);
    p.shapeDirty = false;
}

// The centre is scaled, then rotated, then moved. With position (10, 0, 0), a quarter turn about
// Y, centre (1, 0, 0) and scale 2, the offset (2, 0, 0) turns to (0, 0, -2) and the origin is (10,
// 0, -2).
btTransform WorldImpl::ColliderPose(const ColliderProxy& p) const {
    glm::vec3 origin = p.position + p.rotation * (p.center * p.scale);
    return btTransform(ToBt(p.rotation), ToBt(origin));
}

btTransform WorldImpl::BodyTransform(const BodyRecord& b) const {
    // The offset already includes the scale, so it is only rotated here.
    return btTransform(ToBt(b.rotation), ToBt(b.position + b.rotation * b.offset));
}

BodyRecord* WorldImpl::BodyOnEntity(const Entity& e) const {
    // Bodies that are unregistered or belong to another world are passed over.
    for (RigidBody* r : e.GetComponents<RigidBody>())
        if (r->_record && r->_world == &owner) return r->_record;
    return nullptr;
}

// The entity itself is tried before its parents, so the nearest registered body is found.
BodyRecord* WorldImpl::BodyAbove(const Entity& e) const {
    for (const Entity* x = &e; x; x = x->Parent())
        if (BodyRecord* b = BodyOnEntity(*x)) return b;
    return nullptr;
}

// Builds the Bullet object of a collider that is not part of a body. Any object already in a world
// is taken out first, because replacing p.object destroys it while that world would still refer to
// it.
void WorldImpl::BuildStandalone(ColliderProxy& p) {
    if (p.inWorld) {
        // Only solids can have bodies resting on them, so a trigger leaves without waking others.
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
        // Zero mass makes this a static body to Bullet.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, p.shape.get());
        info.m_friction = p.friction;
        info.m_restitution = p.bounciness;
        auto body = std::make_unique<btRigidBody>(info);
        if (p.kinematic) {
            // The static flag is replaced, not added to: Bullet puts bodies flagged static to
            // sleep when they are added.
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
    // Bullet skips pairs in which both sides are inactive. Staying awake lets a moving kinematic
    // collider still meet sleeping bodies.
    if (p.kinematic && !p.trigger) o.setActivationState(DISABLE_DEACTIVATION);
    p.needsRebuild = false;
    p.poseDirty = false;
}

// Takes the body out of the world but keeps the Bullet body itself, so RebuildBody can still read
// its velocities later.
void WorldImpl::DetachBody(BodyRecord& b) {
    if (b.inWorld) {
        WakeTouching(b.bt);
        RemoveObject(b);
    }
    b.needsRebuild = true;
}

// Replaces the Bullet body from the component's current settings: save velocities, drop the old
// body, settle which colliders belong to it, join their shapes, then create and add the new one.
void WorldImpl::RebuildBody(BodyRecord& b) {
    RigidBody& r = *b.rb;
    // The stored velocities serve a first build or a body that was kinematic. A dynamic body
    // passes on its live velocities, so a rebuild does not stop it in mid-motion.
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
    // Colliders that no longer belong to this body are queued to be built again. The inPending
    // flag keeps each from being queued twice.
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
        // A collider joining the body gives up its own Bullet object; left in the world, it would
        // be a second copy of the same shape.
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
    // Negating the comparison refuses NaN along with zero and negative masses. Kinematic bodies
    // skip the check because their mass is not used.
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
    // A single shape needs no compound: the body's origin is moved to the collider's centre, and
    // the offset remembers the shift from the entity. Bullet takes the origin as the centre of
    // mass, so that lies at the collider's centre too.
    if (parts.size() == 1) {
        ColliderProxy& p = *parts[0];
        shape = p.shape.get();
        b.offset = p.center * p.scale;
        p.localInBody = kIdentity;
    } else if (parts.size() > 1) {
        // With several parts the offset stays zero, so the origin and centre of mass stay at the
        // entity's position. Children are placed without rotation because they all sit on the
        // body's own entity.
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        for (ColliderProxy* p : parts) {
            p->localInBody = btTransform(btQuaternion::getIdentity(), ToBt(p->center * p->scale));
            b.compound->addChildShape(p->localInBody, p->shape.get());
        }
        shape = b.compound.get();
    }
    if (!parts.empty()) {
        // Friction and bounciness are plain averages over the parts: 0.2 and 0.6 give 0.4,
        // whatever their sizes.
        friction /= static_cast<float>(parts.size());
        restitution /= static_cast<float>(parts.size());
    } else {
        friction = 0.5f;
    }

    float mass = b.dynamic ? b.mass : 0.0f;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (b.dynamic) {
        // Without parts there is no volume to work inertia out from, so each axis gets a tenth of
        // the mass: 0.5 for a mass of 5. Zero would tell Bullet that the body cannot turn.
        if (b.empty)
            inertia = btVector3(1.0f, 1.0f, 1.0f) * (0.1f * mass);
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = friction;
    info.m_restitution = restitution;
    // Bullet scales velocity by (1 - damping) to the power of the time step, so this form makes
    // drag an exponential decay rate. A drag of 1 gives a damping of about 0.632, leaving about
    // 0.368 of the speed after a second. Negative drag counts as 0.
    info.m_linearDamping = std::clamp(1.0f - Exp(-std::max(b.drag, 0.0f)), 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(1.0f - Exp(-std::max(b.angularDrag, 0.0f)), 0.0f, 1.0f);
    b.body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b.body;
    int group = btBroadphaseProxy::DefaultFilter;
    if (!b.dynamic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        group = btBroadphaseProxy::KinematicFilter;
    }
    if (b.empty) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Set before the body is added, because adding it copies the world's gravity into any body
    // without this flag.
    if (b.dynamic && !b.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (b.freezeRotation) {
        body.setAngularFactor(0.0f);
        // It never turns, so the gyroscopic term Bullet works out for each body every step is zero.
        body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    // Sweeping starts once a step moves the body further than its smallest half extent. At 0.5
    // that means more than 0.5 a step, swept with a sphere of radius 0.45 that stays inside the
    // shape.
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
    // The parts need poses that match the new body at once. Passing false leaves them off the step
    // list, as this is not a step.
    UpdatePartPoses(b, false);
}

void WorldImpl::UpdatePartPoses(BodyRecord& b, bool step) {
    if (!b.body) return;
    const btTransform& t = b.body->getWorldTransform();
    for (ColliderProxy* p : b.parts) {
        // A part's pose is derived from the body and its fixed place in it, so localInBody has to
        // be set before this runs.
        p->pose = t * p->localInBody;
        if (step) MarkStep(*p);
    }
}

void WorldImpl::MarkStep(ColliderProxy& p) {
    // The flag keeps a collider on the list once, however often it is marked.
    if (p.inStepList) return;
    p.inStepList = true;
    _stepList.push_back(&p);
}

}  // namespace salvo::detail
