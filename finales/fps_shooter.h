// The sniper: a press on the scope button zooms in; while aiming, a one-finger drag (or, without a
// touch screen, the mouse held down) turns the camera rig; releasing the finger fires one shot at the centre
// of the view and zooms out. When the target is met, the closing hides the finale, shows the sniper
// collider's stars and returns the level to Gameplay.
#pragma once

#include <glm/glm.hpp>

#include "finales/scoped_shooter.h"

namespace salvo {

class FpsShooter : public ScopedShooter {
  public:
    SALVO_KIND(FpsShooter, ScopedShooter);
    glm::vec2 touchStartPos{0.0f};
    glm::vec2 touchDelta{0.0f};
    // Gain of the drag aim.
    float rotationSpeed = 5.0f;
    // Optional: what each shot shows for a moment: the flash at the rifle, the streak of the
    // round to the centre of the view, and a mark there when it struck an enemy or a tank.
    Ref<Entity> shotFlash, shotTracer, hitMarker;
    static constexpr float kFlashSeconds = 0.12f;
    static constexpr float kMarkerSeconds = 0.45f;

    // Degrees the rig turns for one pixel of drag in a frame of `dt` seconds.
    static float DragDegreesPerPixel(float dt, float rotationSpeed);

    Routine CommonOperations() override;
    void OnFrame() override;

  protected:
    void ScopedOut() override;
    void Killed() override;

  private:
    void DragAim();
    void ShowShot(bool struck);
    int _flashCall = -1, _markerCall = -1;
};

}  // namespace salvo
