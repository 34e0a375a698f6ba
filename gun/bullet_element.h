// A bullet of the gun: once launched it flies along its own forward axis (spinning, if it may),
// raises the upgrade gate it hits and is spent there, takes 10 off the pillar it hits and is spent
// there, and is spent `distance` seconds after its launch if it hits nothing. Spent means
// deactivated, which hands it back to the pool. It meets things through a SphereSensor on its
// entity, so the colliders it meets hear nothing of it.
#pragma once

#include <glm/glm.hpp>

#include "platform/entity.h"
#include "platform/routine.h"

namespace salvo {

class BulletElement : public Component {
  public:
    SALVO_KIND(BulletElement, Component);
    float damage = 0.0f;
    float tempDamage = 0.0f;
    // Units per second.
    float moveSpeed = 0.0f;
    float rotationSpeed = 15.0f;
    bool rotatable = false;
    // The spin axis in the bullet's own axes.
    glm::vec3 rotationDir{1.0f, 0.0f, 0.0f};
    bool nonBullet = false;
    glm::vec3 _moveDir{0.0f};
    bool _canMove = false;
    // Seconds of flight before a bullet that hit nothing is spent; given at launch.
    float distance = 0.0f;

    // Launches the bullet along its own forward axis (`moveDir` is not used) and starts its miss
    // timer afresh, so a reused copy is spent like a new one.
    void StartMovement(glm::vec3 moveDir, float dist);

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerContact(Collider& other) override;

  private:
    Routine MissTimer();
    int _missTimer = 0;
};

}  // namespace salvo
