/*
 * Turns one finger or the mouse into a single-shot rifle. OnFrame starts aiming on a press, passes
 * the held frames to DragAim, and on release resolves the shot before zooming out. The zoom, the
 * ray and the kill count come from ScopedShooter, which starts CommonOperations here after a
 * counted kill; its _isScoped flag gates both firing and dragging.
 */
#include "finales/fps_shooter.h"

#include "army/bullets_controller.h"
#include "army/sniper_collider.h"
#include "core/sounds_controller.h"
#include "platform/input.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(FpsShooter);

// At 1/60 s and a speed of 5 this gives about 0.022, so a 100-pixel drag within that frame turns
// the rig about 2.2 degrees.
float FpsShooter::DragDegreesPerPixel(float dt, float rotationSpeed) {
    return dt * rotationSpeed * 15.0f * 0.017453292f;
}

void FpsShooter::OnFrame() {
    Input& input = GetEngine().GetInput();
    if (input.GetMouseButtonDown(0)) {
        // A press anywhere but on the scope button ends the frame's handling.
        if (!PressedScopeButton()) return;
        StartAiming();
    }
    if (!_isScoped) return;
    if (input.GetMouseButtonUp(0)) {
        // The shot is resolved first because FrameAfterRelease may turn the rig, and the ray
        // follows the way the camera faces at the moment of the call.
        ShowShot(ResolveShot());
        StartRoutine(ScopeOut());
        FrameAfterRelease();
    }
    DragAim();
}

void FpsShooter::ShowShot(bool struck) {
    auto flashFor = [this](const Ref<Entity>& e, float seconds, int& call) {
        if (!e) return;
        SetActive(e, true);
        // A hide still pending from an earlier shot is cancelled, or it would switch this one off
        // early.
        CancelInvoke(call);
        Ref<Entity> handle = e;
        call = Invoke([handle] { SetActive(handle, false); }, seconds);
    };
    flashFor(shotFlash, kFlashSeconds, _flashCall);
    if (Entity* tracer = shotTracer.Get()) {
        tracer->SetActive(true);
        Ref<Entity> handle = shotTracer;
        Invoke([handle] { SetActive(handle, false); }, kFlashSeconds);
    }
    if (struck) flashFor(hitMarker, kMarkerSeconds, _markerCall);
}

void FpsShooter::DragAim() {
    Input& input = GetEngine().GetInput();
    if (!_isScoped) return;
    // One finger drags the aim; with no touch screen the mouse held down does the same.
    bool began = false, moved = false;
    glm::vec2 at{0.0f};
    if (input.TouchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        at = touch.position;
        began = touch.phase == TouchPhase::Began;
        moved = touch.phase == TouchPhase::Moved;
    } else if (input.TouchCount() == 0 && input.GetMouseButton(0)) {
        at = input.MousePosition();
        began = input.GetMouseButtonDown(0);
        moved = !began && at != touchStartPos;
    }
    if (began) {
        touchStartPos = at;
    } else if (moved) {
        touchDelta = at - touchStartPos;
        if (Entity* rig = _shootCamParent.Get()) {
            // Sideways drags turn the rig about its local y axis, upward ones about its local z.
            float k = DragDegreesPerPixel(GetTime().deltaTime, rotationSpeed);
            glm::vec3 e = rig->LocalEulerAngles();
            rig->SetLocalEulerAngles({e.x, e.y + k * touchDelta.x, e.z - k * touchDelta.y});
        }
        // Moving the start along makes the next delta cover only the travel since this frame.
        touchStartPos = at;
    }
}

void FpsShooter::ScopedOut() {
    ScopedShooter::ScopedOut();
    SetActive(scopeView, false);
}

void FpsShooter::Killed() {
    if (SoundsController* sounds = SoundsController::instance) sounds->PlayClip(sounds->sniperShoot);
}

Routine FpsShooter::CommonOperations() {
    if (_killCounter < targetKills) co_return;
    co_await Seconds(2.5);
    CloseView();
    co_await Seconds(0.65);
    BulletsController* army = BulletsController::instance;
    if (army) SetActive(army->shootingEnvironment, false);
    co_await Seconds(0.5);
    // On the sniper collider itself: the stars finish even when this canvas is hidden meanwhile.
    if (army && army->sniperColliderElement) {
        SniperCollider& sniper = *army->sniperColliderElement;
        sniper.StartRoutine(sniper.AfterShootEffects());
    }
    co_await Seconds(0.5);
    EndFinale();
}

}  // namespace salvo
