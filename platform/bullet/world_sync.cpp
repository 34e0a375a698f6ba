// The physics world on Bullet: mirroring the components' changes into their Bullet objects.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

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
    bool moved = false;
    if (e.TransformVersion() != b.chainVersion) {
        moved = ReadChain(b, e);
        // Read while up to date: a stale entity's version does not change again until it is read.
        (void)e.Position();
        b.chainVersion = e.TransformVersion();
    }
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
        for (auto& g : _groups) {
            if (!g->inWorld) continue;
            RemoveObject(*g);
            AddObject(*g, &g->object, btBroadphaseProxy::SensorTrigger);
        }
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
    for (auto& g : _groups) PollGroup(*g);
    for (size_t i = 0; i < _pending.size(); ++i) {
        if (!_pending[i]) continue;  // it left the world while it waited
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

void WorldImpl::SyncBody(BodyRecord& b) {
    if (!_adopted || _matrixDirty) return Sync(false);
    // A body's parts are colliders on its own entity, so polling those decides what it is built of;
    // what they leave pending (a trigger riding it) is built by the next sync, before any step.
    for (Collider* c : b.rb->GetEntity().GetComponents<Collider>())
        if (c->_proxy && c->_proxy->alive && !c->_proxy->group) PollCollider(*c->_proxy, false);
    PollBody(b, false);
}

void WorldImpl::FreeRetired() {
    if (_delivering) return;
    _retiredBodies.clear();
    _retiredGroups.clear();
    _retiredProxies.clear();
    _retiredShapes.clear();
}

}  // namespace salvo::detail
