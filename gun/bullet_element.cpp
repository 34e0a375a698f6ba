/*
 * Flies a bullet until it meets a gate or its time runs out. StartMovement enables the per-frame
 * motion and starts the timer; a gate contact or the timer's end deactivates the entity, while a
 * pillar contact is left to the pillar.
 */
#include "gun/bullet_element.h"

#include <sstream>

#include "gun/pillar_element.h"
#include "gun/shooter_gate_element.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/physics.h"
#include "platform/vibration.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletElement);

void BulletElement::StartMovement(glm::vec3 moveDir, float dist) {
    (void)moveDir;
    _canMove = true;
    // Used as seconds of flight, not length: a value of 2 at moveSpeed 10 carries the bullet about
    // 20 units.
    distance = dist;
    // Deactivation ends the timer with the entity; a launch while one still runs replaces it.
    if (_missTimer) StopRoutine(_missTimer);
    _missTimer = StartRoutine(MissTimer());
}

Routine BulletElement::MissTimer() {
    co_await Seconds(distance);
    std::ostringstream line;
    line << "Distance = " << distance;
    LogLine(line.str());
    LogLine("disabling..");
    _missTimer = 0;
    GetEntity().SetActive(false);
}

void BulletElement::OnFirstFrame() {
    tempDamage = damage;
}

void BulletElement::OnFrame() {
    if (!_canMove) return;
    Entity& bullet = GetEntity();
    float dt = GetEngine().GetTime().deltaTime;
    // The step follows the bullet's own z axis, so its heading comes from its rotation and not
    // from moveDir.
    bullet.SetPosition(bullet.Position() + bullet.Rotation() * glm::vec3(0.0f, 0.0f, moveSpeed * dt));
    if (rotatable)
        bullet.SetLocalRotation(
            bullet.LocalRotation() *
            AngleAxis(glm::radians(moveSpeed * rotationSpeed * dt), glm::normalize(rotationDir)));
}

void BulletElement::OnTriggerContact(Collider& other) {
    // Checked first: an entity with both components counts as a pillar.
    if (PillarElement* pillar = other.GetEntity().GetComponent<PillarElement>())
        return pillar->TakeHit(GetEntity());
    ShooterGateElement* gate = other.GetEntity().GetComponent<ShooterGateElement>();
    if (!gate) return;
    LogLine("SHOOTER GATE");
    gate->UpdateValueOnShoot();
    Vibrate(27);
    GetEntity().SetActive(false);
}

}  // namespace salvo
