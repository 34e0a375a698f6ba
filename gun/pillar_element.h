// A pillar at the end of the gun's track. Every bullet that hits it takes 10 off its health; at
// zero it breaks open (its collider off, so the gun and later bullets pass; its intact look and its
// health label freed) and releases its prize.
// A standing pillar stops the gun (GunMovement).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "platform/entity.h"

namespace salvo {

class Animator;
class Label;
class RigidBody;

class PillarElement : public Component {
  public:
    SALVO_KIND(PillarElement, Component);
    enum class PillarType { Weapon = 0, Money = 1, Rescue = 2 };

    PillarType pillarType = PillarType::Weapon;
    int health = 0;
    int moneyValue = 0;
    // The weapon prize: kinematic, its collider and constant force off until released.
    Ref<RigidBody> dropObjectRb;
    // The intact pillar's visible part.
    Ref<Entity> showCasePart;
    Ref<Entity> breakablePart;
    // The money prize, shown when released.
    Ref<Entity> moneyFx;
    Ref<Entity> impactFx;
    // Null once the pillar has broken (the label is freed then).
    Label* healthText = nullptr;
    Ref<Entity> _playersController;
    // Seconds of position shake left, and its radius in local units.
    float shakeDuration = 0.15f;
    float shakeMagnitude = 0.01f;
    glm::vec3 originalPosition{0.0f};
    bool onGamePlayArea = false;
    Animator* _animator = nullptr;

    // Sets the health and shows it.
    void SetupValue(int value);
    // Releases the prize: money shows its effect, a weapon falls away under physics.
    void DecideCollectionType();
    // Starts a 0.15 s position shake.
    void Shake();
    bool Broken() const { return health <= 0; }
    // A bullet's hit (BulletElement tells it): the bullet is spent and the pillar takes 10.
    void TakeHit(Entity& bullet);

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // The game tick a shake under way ends in, counted from its first frame.
    std::optional<int64_t> _shakeEnds;
};

}  // namespace salvo
