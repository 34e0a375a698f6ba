#include "finales/scoped_shooter.h"

#include <algorithm>
#include <string>

#include "core/main_controller.h"
#include "finales/enemy_element.h"
#include "finales/tank_element.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(ScopedShooter);

void ScopedShooter::OnCreate() {
    Entity* rig = GetEngine().FindWithTag("ShootCam");
    if (!rig) {
        LogLine("shooter: no active \"ShootCam\" camera rig; the finale cannot be aimed");
        return;
    }
    _shootCamParent = rig;
    shooterCam = rig->GetComponentInChildren<VirtualCamera>();
}

void ScopedShooter::OnActivate() {
    if (!shooterCam) return;
    currentFov = shooterCam->fieldOfView;
    _defaultFov = shooterCam->fieldOfView;
}

void ScopedShooter::OnFirstFrame() {
    UpdateKillVisual();
}

void ScopedShooter::UpdateKillVisual() {
    if (killCounterText)
        killCounterText->SetText(std::to_string(_killCounter) + "\\" + std::to_string(targetKills));
}

bool ScopedShooter::PressedScopeButton() const {
    Entity* selected = Ui().Selected();
    return selected && scopeButton && selected == scopeButton.Get();
}

void ScopedShooter::StartAiming() {
    _isScoped = true;
    SetActive(scopeButton, false);
    SetActive(scopeView, true);
    StartRoutine(Scope());
}

Routine ScopedShooter::Scope() {
    while (true) {
        if (!shooterCam || currentFov <= targetFov || currentFov <= kMinFov) {
            _isScoped = true;
            co_return;
        }
        // The last step may pass targetFov; the view never closes beyond kMinFov.
        currentFov = std::max(currentFov - GetTime().deltaTime * zoomSpeed, kMinFov);
        shooterCam->fieldOfView = currentFov;
        co_await NextFrame();
    }
}

Routine ScopedShooter::ScopeOut() {
    _isScoped = false;
    co_await Seconds(1.0);
    while (shooterCam && currentFov < _defaultFov) {
        currentFov += GetTime().deltaTime * zoomSpeed;
        shooterCam->fieldOfView = currentFov;
        co_await NextFrame();
    }
    ScopedOut();
}

void ScopedShooter::ScopedOut() {
    SetActive(scopeButton, true);
}

bool ScopedShooter::ResolveShot() {
    if (!shooterCam) return false;
    PhysicsWorld* world = FindPhysics();
    if (!world) return false;
    Entity& cam = shooterCam->GetEntity();
    RaycastHit hit;
    if (!world->Raycast(cam.Position(), cam.Forward(), hit, PhysicsWorld::kUnlimited, shotLayers))
        return false;
    Entity& struck = hit.collider->GetEntity();
    Entity& body = hit.rigidBody ? hit.rigidBody->GetEntity() : struck;
    bool target = struck.GetComponent<TankElement>() ||
                  (struck.Name().find("Enemy") != std::string::npos && body.GetComponent<EnemyElement>());
    Hit(hit);
    return target;
}

void ScopedShooter::Hit(const RaycastHit& hit) {
    Collider& collider = *hit.collider;
    Entity& struck = collider.GetEntity();
    if (struck.Name().find("Enemy") != std::string::npos) {
        Entity& enemy = hit.rigidBody ? hit.rigidBody->GetEntity() : struck;
        if (!enemy.GetComponent<EnemyElement>()) {
            LogLine("shooter: hit \"" + enemy.Name() + "\" has no EnemyElement; skipped");
        } else {
            collider.SetEnabled(false);
            StartRoutine(KillEnemy(enemy.Handle()));
        }
    }
    if (TankElement* tank = struck.GetComponent<TankElement>()) {
        collider.SetEnabled(false);
        AttackTank(*tank);
    }
    Entity* parent = struck.Parent();
    if (parent && parent->Name().find("Building") != std::string::npos)
        if (RigidBody* body = struck.GetComponent<RigidBody>()) body->isKinematic = false;
}

Routine ScopedShooter::KillEnemy(Ref<Entity> enemy) {
    co_await Seconds(0.35);
    EnemyElement* element = enemy ? enemy->GetComponent<EnemyElement>() : nullptr;
    // An enemy already dead (blown up with its tank meanwhile) counts nothing.
    if (!element || !element->Death()) co_return;
    ++_killCounter;
    UpdateKillVisual();
    StartRoutine(CommonOperations());
    Killed();
}

void ScopedShooter::AttackTank(TankElement& tankElement) {
    tankElement.Blast();
    ++_killCounter;
    UpdateKillVisual();
    StartRoutine(CommonOperations());
}

void ScopedShooter::EndFinale() {
    MainController* main = MainController::instance;
    if (main && main->GameState() == GameState::Shooting) main->SetActionType(GameState::Gameplay);
}

}  // namespace salvo
