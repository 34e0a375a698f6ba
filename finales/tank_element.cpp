/*
 * Carries out a one-time blast. The first frame caches the path follower; Blast switches it off,
 * then turns the listed parts from kinematic to simulated and pushes them outward. A flag set on
 * entry makes later calls do nothing.
 */
#include "finales/tank_element.h"

#include "finales/enemy_element.h"
#include "platform/path.h"
#include "platform/physics.h"

namespace salvo {

SALVO_DEFINE_KIND(TankElement);

void TankElement::OnFirstFrame() {
    _follower = GetComponent<PathFollower>();
}

void TankElement::Blast() {
    if (_blasted) return;
    _blasted = true;
    if (!_follower) _follower = GetComponent<PathFollower>();
    if (_follower) _follower->enabled = false;
    SetActive(arrowHelp, false);
    if (presentEnemy) {
        presentEnemy->Death();
        Entity& rider = presentEnemy->GetEntity();
        if (!rider.GetComponent<RigidBody>()) rider.AddComponent<RigidBody>();
    }
    SetActive(blastFx, true);
    glm::vec3 middle = GetEntity().Position();
    for (const Ref<Entity>& part : blastObjects) {
        Entity* e = part.Get();
        if (!e) continue;
        if (Collider* collider = e->GetComponent<Collider>()) collider->SetEnabled(true);
        RigidBody* body = e->GetComponent<RigidBody>();
        if (!body) continue;
        body->isKinematic = false;
        glm::vec3 away = e->Position() - middle;
        away.y = 0.0f;
        // A part right above the middle has no sideways direction, and normalizing zero would give
        // NaN.
        if (glm::length(away) > 1e-4f) away = glm::normalize(away);
        // Multiplying by mass evens out the throw: at blastImpulse 4, any part off to the side
        // gains 4 outward and 6 up.
        body->AddImpulse((away + glm::vec3(0.0f, 1.5f, 0.0f)) * blastImpulse * body->mass);
    }
}

}  // namespace salvo
