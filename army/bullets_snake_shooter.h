// The army's volley trigger. It sits on a child of the army (the entity that carries the army's
// BulletsController and BulletSnakeMovement is one of its ancestors). When its trigger meets a
// box's "BoxShootable" collider or an enemy group, the army slows down and fires one projectile
// every 0.05 s from its shoot points, each shot costing the army one bullet; then it regains its
// speed.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/entity.h"
#include "platform/routine.h"

namespace salvo {

class BoxShootableElement;
class BulletSnakeMovement;
class BulletsController;
class EnemiesGroup;
class VolleyShots;

class BulletsSnakeShooter : public Component {
  public:
    SALVO_KIND(BulletsSnakeShooter, Component);
    static constexpr double kShotInterval = 0.05;
    static constexpr float kBoxFlightSeconds = 0.06f;
    static constexpr float kEnemyFlightSeconds = 0.02f;
    // Shots fired so far (they are freed once spent, so the scene does not keep count).
    int shotsFired = 0;
    // Projectiles aim this far above an enemy's feet.
    static constexpr float kEnemyAimHeight = 0.4f;
    // An enemy volley draws its muzzle among the first few shoot points only.
    static constexpr int kEnemyShootPoints = 5;

    // The shots in flight: each shot is one more of them.
    Ref<VolleyShots> shots;
    // The muzzles on the army, in firing order.
    std::vector<Ref<Entity>> shootPoints;
    // Where the shots of a box volley fly. Shared by every running box volley, so the rest of an
    // earlier volley flies to the newer box.
    glm::vec3 shootPoint{0.0f};
    Ref<BoxShootableElement> _boxShootableElement;
    Ref<EnemiesGroup> _enemiesGroup;
    // Found on the first frame among the ancestors.
    BulletsController* _bulletsController = nullptr;

    // Box volley: value / n salvos (n shoot points, integer division), one shot from each point
    // per salvo, so a remainder of the box's health is never shot.
    Routine Shoot(int value);
    // Enemy volley: chilCount shots, each at the group's next active enemy if it has one.
    Routine ShootEnemies(int chilCount);

    void OnFirstFrame() override;
    void OnTriggerContact(Collider& other) override;

  private:
    // A shot from a world position to a point (or staying there without one); false without shots.
    bool Fire(glm::vec3 from, std::optional<glm::vec3> to, float seconds);
    glm::vec3 ShootPointPosition(size_t index) const;
    void SpendBullet();
    void ToggleArmySpeed(bool isSlow);

    BulletSnakeMovement* _snakeMovement = nullptr;
};

}  // namespace salvo
