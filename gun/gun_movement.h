// The gun's run after the finish line: once started it swings into view, then flies forward along
// the world's z axis, follows the finger sideways within its bounds, takes the upgrade gates it
// flies through, collects money, and stops at the first standing pillar, which wins the level.
// Should every pillar break, the end of its track stops it and wins the same way.
#pragma once

#include <limits>

#include "platform/entity.h"

namespace salvo {

class GunAutoShooter;
class VirtualCamera;

class GunMovement : public Component {
  public:
    SALVO_KIND(GunMovement, Component);
    // The gun's visible model, shown when the run starts.
    Ref<Entity> currentGun;
    // The sideways step of this frame, in world units.
    float xInput = 0.0f;
    float xSpeed = 0.0f;
    // Forward speed, units per second; 0 once the gun has hit a pillar.
    float moveSpeed = 0.0f;
    // The camera that follows the gun once it has swung in.
    Ref<VirtualCamera> cmFollower;
    float xSensitivity = 0.0f;
    float minX = -4.85f;
    float maxX = 4.85f;
    // World z where the gun's track ends.
    float trackEndZ = std::numeric_limits<float>::infinity();
    bool _canMove = false;
    GunAutoShooter* _gunAutoShooter = nullptr;

    void StartMovement();
    // True once the gun has stopped for good (a pillar or the end of its track).
    bool Stopped() const { return _stopped; }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerContact(Collider& other) override;

  private:
    // Stops the run and wins the level; only the first call acts.
    void StopAndWin();
    bool _stopped = false;
};

}  // namespace salvo
