// The physics world on Bullet: colliders and bodies joining and leaving the world.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

// ---- registration ----

std::unique_ptr<ColliderProxy> WorldImpl::NewProxy(Collider& c, bool trigger) {
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->serial = c._serial;
    p->regId = ++_nextRegId;
    p->trigger = trigger;
    p->layer = c.layer;
    p->center = c.center;
    p->friction = c.friction;
    p->bounciness = c.bounciness;
    p->desc = c.Shape();
    Validate(*p);
    p->layerBits = 1u << p->layer;
    return p;
}

void WorldImpl::AddCollider(Collider& c) {
    // A trigger under a group, riding no body, is one of the group's members.
    if (c.isTrigger)
        if (GroupRecord* g = GroupAbove(c.GetEntity()); g && !BodyAbove(c.GetEntity()))
            return AddMember(*g, c);
    std::unique_ptr<ColliderProxy> owned = NewProxy(c, c.isTrigger);
    ColliderProxy& p = *owned;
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
    if (p->group) return RemoveMember(*p);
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
    // Pending work is done at the next sync; a record freed before it must not be in the queue.
    if (p->inPending) std::replace(_pending.begin(), _pending.end(), p, static_cast<ColliderProxy*>(nullptr));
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
        if (!c->_proxy || c->_proxy->group) continue;
        c->_proxy->placementDirty = true;
        Unquiet(*c->_proxy);
    }
}

void WorldImpl::RemoveBody(RigidBody& r) {
    BodyRecord* b = r._record;
    if (!b) return;
    // Saves the simulated velocities in the component before the Bullet body goes.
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
        // Leaves alone colliders below that belong to another body. It also makes a second visit
        // harmless, as the first one has cleared all three pointers.
        if (p.part != b && p.wantPart != b && p.owner != b) return;
        p.part = nullptr;
        p.wantPart = nullptr;
        p.owner = nullptr;
        p.placementDirty = true;
        p.needsRebuild = true;
        Unquiet(p);
    };
    // Both loops are needed: a part may have left this entity's subtree since the last sync, while
    // riders and wanted parts are not in the list.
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
    // Components that became active before the world was added: groups first, so that their
    // members join them.
    for (ColliderGroup* g : engine.FindComponents<ColliderGroup>())
        if (g->IsActiveAndEnabled() && !g->_world) AddGroup(*g);
    for (RigidBody* r : engine.FindComponents<RigidBody>())
        if (r->IsActiveAndEnabled() && !r->_world) AddBody(*r);
    for (Collider* c : engine.FindComponents<Collider>())
        if (c->IsActiveAndEnabled() && !c->_world) AddCollider(*c);
    for (SphereSensor* s : engine.FindComponents<SphereSensor>())
        if (s->IsActiveAndEnabled() && !s->_world) AddFollower(*s);
}

}  // namespace salvo::detail
