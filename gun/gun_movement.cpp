/*
 * Runs the gun from its swing-in to the win. StartMovement shows the model and turns it, and only
 * the end of that turn hands over the camera and lets the gun shoot and move. From then on OnFrame
 * steers and advances it, while trigger contacts apply gates, collect money or find a pillar. A
 * pillar and the track's end both lead to StopAndWin.
 */
#include "gun/gun_movement.h"

#include <algorithm>

#include "core/main_controller.h"
#include "core/sounds_controller.h"
#include "gun/drag_steering.h"
#include "gun/effects_controller.h"
#include "gun/gun_auto_shooter.h"
#include "gun/pillar_element.h"
#include "gun/shooter_gate_element.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/tween.h"

namespace salvo {

SALVO_DEFINE_KIND(GunMovement);

namespace {
constexpr float kSwingSeconds = 0.35f;
constexpr float kCameraHeight = 4.5f;

// Takes a pointer to a member so that callers name a clip without first checking that a sounds
// controller exists; without one nothing plays.
void Play(const ClipRef SoundsController::*clip) {
    if (SoundsController* sounds = SoundsController::instance) sounds->PlayClip(sounds->*clip);
}
}  // namespace

void GunMovement::OnFirstFrame() {
    _gunAutoShooter = GetComponent<GunAutoShooter>();
}

void GunMovement::StartMovement() {
    Entity* model = currentGun.Get();
    // Without a model there is no swing to finish, so the run does not start.
    if (!model) return;
    model->SetActive(true);
    GetEngine()
        .Tweens()
        .LocalRotate(*model, {0.0f, 90.0f, 0.0f}, kSwingSeconds)
        .From()
        .SetOwner(*this)
        .OnComplete([this] {
            if (VirtualCamera* camera = cmFollower.Get()) {
                camera->followOffset.y = kCameraHeight;
                camera->follow = GetEntity();
            }
            if (_gunAutoShooter) _gunAutoShooter->_canShoot = true;
            _canMove = true;
        });
}

void GunMovement::OnFrame() {
    if (!_canMove) return;
    xInput = DragSteering(GetEngine().GetInput(), xSpeed);

    Entity& gun = GetEntity();
    // Only the forward part is scaled by frame time; the drag is already a distance for this
    // frame.
    glm::vec3 p = gun.Position() + glm::vec3(xInput, 0.0f, moveSpeed * GetEngine().GetTime().deltaTime);
    // From x = 4.7 a step of 0.5 gives 5.2, which is brought back to 4.85 with the default bounds.
    if (p.x >= maxX) p.x = maxX;
    if (p.x <= minX) p.x = minX;
    // With the default infinite trackEndZ this is never true. Once at the end it holds in later
    // frames too, and StopAndWin ignores the repeats.
    bool atEnd = p.z >= trackEndZ;
    if (atEnd) p.z = trackEndZ;
    gun.SetPosition(p);
    if (atEnd) StopAndWin();
}

void GunMovement::OnTriggerContact(Collider& other) {
    Entity& o = other.GetEntity();
    if (ShooterGateElement* gate = o.GetComponent<ShooterGateElement>()) {
        // Comes before the gate is hidden and freed, since the shooter reads it.
        if (_gunAutoShooter) _gunAutoShooter->UpdateShooting(*gate);
        // Passed: hidden at once, freed at the end of the frame (nothing reads a gate again).
        o.SetActive(false);
        Destroy(o);
        Play(&SoundsController::gateEnterPositive);
    }
    if (o.GetComponent<PillarElement>()) StopAndWin();
    if (o.CompareTag("Dollar")) {
        // Collected: hidden at once, freed at the end of the frame.
        o.SetActive(false);
        Destroy(o);
        if (EffectsController::instance)
            EffectsController::instance->PlayMoneyCollectionEffect(GetEntity().Position());
        Play(&SoundsController::money);
    }
}

void GunMovement::StopAndWin() {
    // Physics may push the stopped gun into the next pillar: the win and its clip come once.
    if (_stopped) return;
    _stopped = true;
    if (_gunAutoShooter) _gunAutoShooter->_canShoot = false;
    // This is what ends the forward run: `_canMove` stays set, so OnFrame goes on but adds 0 to z.
    moveSpeed = 0.0f;
    // From a trigger moved by script the gun becomes a solid body that physics moves.
    if (Collider* collider = GetComponent<Collider>()) collider->isTrigger = false;
    if (RigidBody* body = GetComponent<RigidBody>()) body->isKinematic = false;
    if (MainController::instance) MainController::instance->SetActionType(GameState::Levelwin);
    Play(&SoundsController::collision);
}

}  // namespace salvo
