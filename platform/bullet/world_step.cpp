// The physics world on Bullet: the fixed step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/bullet/world_impl.h"
#include "platform/bullet/world_shared.h"

namespace salvo::detail {

// ---- the step ----

void WorldImpl::Step(float dt) {
    ++_step;
    Sync(true);
    _world.stepSimulation(dt, 0);
    // What moved must be filed where it is now when triggers or sensors look for what they touch.
    const bool searched = _triggerObjects > 0 || !_liveSensors.empty();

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
        b.chainVersion = e.TransformVersion();
        ++b.version;
        UpdatePartPoses(b, true);
        if (searched && !b.empty) _world.updateSingleAabb(b.body.get());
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
    EvaluateSensors(dt);
    for (ColliderProxy* p : _stepList) {
        p->stepPose = p->pose;
        p->hasStepPose = true;
        p->inStepList = false;
    }
    _stepList.clear();
    Deliver();
    FreeRetired();
}

}  // namespace salvo::detail
