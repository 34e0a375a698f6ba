/*
 * Fires a continuous stream while the finger is down. OnFrame starts aiming on a press on the
 * scope button, calls ResolveShot on each held frame while _isScoped is set, and zooms out on
 * release. The kills counted in ScopedShooter lead to CommonOperations, which closes the finale.
 */
#include "finales/mini_gun_heli_shooter.h"

#include "army/bullets_controller.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/tween.h"

namespace salvo {

SALVO_DEFINE_KIND(MiniGunHeliShooter);

void MiniGunHeliShooter::EnableScope() {
    if (Closed()) return;
    SetActive(scopeView, true);
    StartRoutine(Scope());
}

void MiniGunHeliShooter::OnFrame() {
    Input& input = GetEngine().GetInput();
    if (input.GetMouseButtonDown(0)) {
        if (!PressedScopeButton()) return;
        StartAiming();
        if (firingMuzzleAnim) firingMuzzleAnim->Play();
        SetActive(muzzleFlash, true);
    }
    if (!_isScoped) return;
    if (input.GetMouseButtonUp(0)) {
        StartRoutine(ScopeOut());
        FrameAfterRelease();
        SetActive(muzzleFlash, false);
        // The barrels run on for a moment after the finger lifts, slowing to a stop.
        if (firingMuzzleAnim) firingMuzzleAnim->WindDown(kBarrelWindDownSeconds);
        return;
    }
    if (input.GetMouseButton(0)) ResolveShot();
}

Routine MiniGunHeliShooter::CommonOperations() {
    if (_killCounter < targetKills) co_return;
    co_await Seconds(2.5);
    CloseView();
    // Once CloseView clears _isScoped, OnFrame returns before its release branch, so a flash still
    // showing has to be hidden here.
    SetActive(muzzleFlash, false);
    co_await Seconds(0.65);
    if (BulletsController* army = BulletsController::instance) SetActive(army->shootingEnvironment, false);
    EndFinale();
}

}  // namespace salvo
