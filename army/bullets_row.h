// One row of the army (BulletsRow) and the chase that trails it behind the row in front (Follower).
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/entity.h"

namespace salvo {

class BulletsRow : public Component {
  public:
    SALVO_KIND(BulletsRow, Component);
    // The row's bullets, front first. Switched on from the front and off from the back; the first
    // bullet is never switched off by the row.
    std::vector<Ref<Entity>> childBullets;

    // Switches on the first inactive bullet; nothing when all are on.
    void IncreaseWidth();
    // Switches off the last active bullet after the first and returns its world position from
    // before the switch; the zero vector when there is none. `removed` (if given) says which.
    glm::vec3 DecreaseWidth(bool* removed = nullptr);
    // Back to the bullets the template showed, for a row that is handed out again.
    void ResetToTemplate();

    void OnCreate() override;

  private:
    void RecordTemplate();
    std::vector<bool> _templateActive;
    bool _recorded = false;
};

class Follower : public Component {
  public:
    SALVO_KIND(Follower, Component);
    // The entity this row chases; the previous sibling when the row starts without one.
    Ref<Entity> target;
    // Catch-up rate per second.
    float followSpeed = 10.0f;
    // Within this distance the row stands still.
    float stoppingDist = 0.5f;
    // Turn, at the same rate, to face the target (so a row stays square to the track on bends).
    bool faceTarget = false;

    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace salvo
