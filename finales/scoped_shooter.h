// What the sniper (FpsShooter) and the minigun (MiniGunHeliShooter) share: the zoom of the
// finale's virtual camera, shots as rays from the centre of that camera's view, the kill count
// and its label ("0\1": kills, a backslash, the target), and the closing once enough kills are
// made. The view frames the enemies: the finale opens turned to one when none is in view, a press
// turns the zoom onto the standing target nearest the centre, and a release brings the view back
// to one; a shot that lands on no target shows a puff where it struck. Once the closing has hidden
// the scope, nothing aims or fires again.
//
// The shooter does not sit inside the shooting environment or its camera rig, which the closing
// deactivates while it runs; the shooting canvas is its place. It looks for the camera rig, the
// entity tagged "ShootCam", when it is created, so that rig must be active by then.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/entity.h"
#include "platform/routine.h"

namespace salvo {

class Label;
class TankElement;
class VirtualCamera;
struct RaycastHit;

class ScopedShooter : public Component {
  public:
    SALVO_KIND(ScopedShooter, Component);
    // The finale's camera (the first on the rig or below it) and the rig, found at creation.
    VirtualCamera* shooterCam = nullptr;
    Ref<Entity> _shootCamParent;
    int targetKills = 1;
    // Field of view when fully zoomed in (degrees) and the zoom's rate (degrees per second).
    float targetFov = 20.0f;
    float zoomSpeed = 60.0f;
    Ref<Entity> scopeView;
    Ref<Entity> scopeButton;
    float currentFov = 60.0f;
    float _defaultFov = 60.0f;
    bool _isScoped = false;
    int _killCounter = 0;
    Label* killCounterText = nullptr;
    // Layers the shots can hit (all by default).
    uint32_t shotLayers = 0xffffffffu;
    // The rest of the finale's overlay (the kill tally's panel, the hint): hidden with the scope
    // when the closing hands the view back to the army.
    std::vector<Ref<Entity>> overlay;

    // The narrowest view the zoom ever gives, whatever targetFov says.
    static constexpr float kMinFov = 1.0f;
    // The press turns the view until the standing target nearest its centre is inside this inner
    // share of the zoomed view: framed, though the last bit of aiming is still the player's.
    static constexpr float kAimFrame = 0.2f;
    // How quickly a framing turn closes in (seconds to close most of the angle), and its longest run.
    static constexpr float kFrameSeconds = 0.12f;
    static constexpr float kFrameMostSeconds = 1.0f;
    // A shot that lands on no target shows a puff there; the minigun's stream at most this often.
    static constexpr float kPuffSeconds = 0.08f;

    void UpdateKillVisual();
    Routine Scope();
    Routine ScopeOut();
    Routine KillEnemy(Ref<Entity> enemy);
    void AttackTank(TankElement& tankElement);
    virtual Routine CommonOperations() = 0;

    // Turns the view until the standing target nearest its centre is inside the inner `share` of a
    // view of `fov` degrees. A later framing takes over from an earlier one.
    Routine FrameNearest(float fov, float share);
    // The closing has hidden the scope and the rig: no press aims and no shot is fired any more.
    bool Closed() const { return _closed; }

    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;

  protected:
    // The press on the scope button: aiming starts and the zoom begins.
    void StartAiming();
    // Casts the shot from the centre of the view and acts on what it hits.
    // Fires at the centre of the view; true when the shot struck an enemy or a tank.
    bool ResolveShot();
    // Acts on one hit: an enemy, a tank, a building part (tests in this order, independent).
    void Hit(const RaycastHit& hit);
    // The last step of ScopeOut (the button is back; the sniper also hides its scope).
    virtual void ScopedOut();
    // A kill was counted (the sniper plays its shot).
    virtual void Killed() {}
    // True for a press on the scope button this frame.
    bool PressedScopeButton() const;
    // After a release: the view comes back to a standing target if a drag took it away.
    void FrameAfterRelease();
    // The closing's hiding step: the scope, the rig and the button go, for good.
    void CloseView();
    // Sets Gameplay, but only while the finale still runs: a late closing must not pull the
    // level back once it has moved on.
    void EndFinale();

  private:
    void ShowMiss(glm::vec3 at);
    int _framing = 0;
    bool _closed = false;
    int64_t _lastPuff = -1;  // the game tick of the last miss's puff
};

}  // namespace salvo
