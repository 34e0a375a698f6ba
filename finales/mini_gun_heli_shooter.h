// The minigun fired from a helicopter: a press on the scope button zooms in, turns the view to
// frame the standing target nearest its centre, starts the gun's firing animation and shows the
// muzzle flash; while the finger stays down it fires a shot at the centre of the view every frame;
// the release zooms out, brings the view back to a standing target if a drag took it away, hides
// the flash and lets the barrels wind down. Dragging the aim is the rig's CamRotation. When the
// target is met, the closing hides the finale and returns the level to Gameplay.
#pragma once

#include "finales/scoped_shooter.h"

namespace salvo {

class TweenAnimation;

class MiniGunHeliShooter : public ScopedShooter {
  public:
    SALVO_KIND(MiniGunHeliShooter, ScopedShooter);
    Ref<Entity> muzzleFlash;
    TweenAnimation* firingMuzzleAnim = nullptr;
    static constexpr float kBarrelWindDownSeconds = 0.8f;

    // Shows the scope and zooms in. Nothing in the game calls it: it is there for a control or an
    // animation of the scene to bind.
    void EnableScope();

    Routine CommonOperations() override;
    void OnFrame() override;
};

}  // namespace salvo
