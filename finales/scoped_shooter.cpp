/*
 * Carries a shot from the ray to the closing: ResolveShot casts it, Hit sorts out what was struck,
 * KillEnemy or AttackTank raises _killCounter, and a counted kill starts the subclass's
 * CommonOperations, which compares the count with targetKills. Meanwhile Scope and ScopeOut step
 * currentFov frame by frame and FrameNearest turns the rig. These routines can overlap, so they
 * meet through shared flags: _isScoped tells the subclasses whether input counts, and _closed,
 * once set, ends aiming, framing and firing.
 */
#include "finales/scoped_shooter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/burst.h"
#include "core/main_controller.h"
#include "finales/enemy_element.h"
#include "finales/finale_view.h"
#include "finales/tank_element.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/maths.h"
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
    // The finale opens on its enemies: when none stands in the opening view, it starts turned to
    // the nearest.
    Entity* rig = _shootCamParent.Get();
    if (!rig || !shooterCam) return;
    Entity& eye = shooterCam->GetEntity();
    if (finale_view::AnyStandingInView(GetEngine(), eye, _defaultFov)) return;
    if (Entity* target = finale_view::NearestStanding(GetEngine(), eye.Position(), eye.Forward()))
        finale_view::TurnToward(*rig, eye, finale_view::AimPoint(*target), _defaultFov,
                                finale_view::kViewShare, 1.0f);
}

void ScopedShooter::UpdateKillVisual() {
    if (killCounterText)
        killCounterText->SetText(std::to_string(_killCounter) + "\\" + std::to_string(targetKills));
}

// Only the UI selection is tested, not the mouse, so callers ask on the frame the button goes
// down.
bool ScopedShooter::PressedScopeButton() const {
    if (_closed) return false;
    Entity* selected = Ui().Selected();
    return selected && scopeButton && selected == scopeButton.Get();
}

void ScopedShooter::StartAiming() {
    _isScoped = true;
    SetActive(scopeButton, false);
    SetActive(scopeView, true);
    StartRoutine(Scope());
    // The framing is given targetFov, not currentFov, because the zoom has only just begun and the
    // target must fit the view it ends at.
    StartRoutine(FrameNearest(targetFov, kAimFrame));
}

void ScopedShooter::FrameAfterRelease() {
    StartRoutine(FrameNearest(_defaultFov, finale_view::kViewShare));
}

Routine ScopedShooter::FrameNearest(float fov, float share) {
    // Each call takes a new number; an older loop sees that _framing has moved on and ends, so the
    // two do not pull the rig both ways.
    const int framing = ++_framing;
    Entity* rig = _shootCamParent.Get();
    if (!rig || !shooterCam) co_return;
    Entity& eye = shooterCam->GetEntity();
    Ref<Entity> target = finale_view::NearestStanding(GetEngine(), eye.Position(), eye.Forward());
    for (float spent = 0.0f; spent < kFrameMostSeconds && framing == _framing && !_closed;) {
        if (!target || !finale_view::IsStanding(*target) || !_shootCamParent) co_return;
        const float dt = GetTime().deltaTime;
        // The exponential keeps the turn independent of the frame rate: at 1/60 s a step covers
        // about 13% of what is left, at 1/30 s about 24%, the same as two of the shorter steps.
        const float fraction = 1.0f - Exp(-dt / kFrameSeconds);
        if (finale_view::TurnToward(*rig, eye, finale_view::AimPoint(*target), fov, share, fraction))
            co_return;
        spent += dt;
        co_await NextFrame();
    }
}

Routine ScopedShooter::Scope() {
    while (true) {
        // With a targetFov below kMinFov the clamp holds the view at 1 degree and the second test
        // could not pass, so the third ends the loop. Going from 60 to 20 degrees at 60 per second
        // takes about 0.67 s.
        if (!shooterCam || currentFov <= targetFov || currentFov <= kMinFov) {
            _isScoped = !_closed;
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
    // ScopeOut may still be running when the closing comes; without this test it would bring the
    // button back after CloseView hid it.
    if (!_closed) SetActive(scopeButton, true);
}

void ScopedShooter::CloseView() {
    _closed = true;
    _isScoped = false;
    SetActive(scopeView, false);
    SetActive(scopeButton, false);
    SetActive(_shootCamParent, false);
    for (const Ref<Entity>& part : overlay) SetActive(part, false);
}

void ScopedShooter::ShowMiss(glm::vec3 at) {
    const int64_t now = GetTime().gameTicks;
    // If kPuffSeconds came to 5 ticks, a puff at tick 100 would hold back others up to tick 104
    // and let one at 105 through. The initial -1 lets the first puff through.
    if (_lastPuff >= 0 && now - _lastPuff < GetEngine().TicksFor(kPuffSeconds)) return;
    _lastPuff = now;
    Burst::Spawn(at, DustPuff());
}

bool ScopedShooter::ResolveShot() {
    if (!shooterCam || _closed) return false;
    PhysicsWorld* world = FindPhysics();
    if (!world) return false;
    Entity& cam = shooterCam->GetEntity();
    RaycastHit hit;
    if (!world->Raycast(cam.Position(), cam.Forward(), hit, PhysicsWorld::kUnlimited, shotLayers))
        return false;
    Entity& struck = hit.collider->GetEntity();
    Entity& body = hit.rigidBody ? hit.rigidBody->GetEntity() : struck;
    // Decided before Hit acts on what was struck. The name is read from the collider's entity, but
    // EnemyElement from the rigid body's, which may be a different one.
    bool target = struck.GetComponent<TankElement>() ||
                  (struck.Name().find("Enemy") != std::string::npos && body.GetComponent<EnemyElement>());
    Hit(hit);
    // A miss is seen where it landed, a little off the surface so the puff is not half buried.
    if (!target) ShowMiss(hit.point + hit.normal * 0.1f);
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
            // KillEnemy counts only after 0.35 s, so the collider goes off at once: the minigun's
            // next ray would otherwise hit it again and start another KillEnemy.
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
    // The count has to rise before CommonOperations starts, since that compares it with
    // targetKills first.
    ++_killCounter;
    UpdateKillVisual();
    StartRoutine(CommonOperations());
    Killed();
}

// A tank counts at once, without KillEnemy's delay and without a call to Killed.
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
