// An enemy on the track: one bullet knocks it over and spills its coins, worth 5 to the player.
#pragma once

#include <vector>

#include "platform/entity.h"

namespace salvo {

class CapsuleCollider;
class RigidBody;

class Enemy : public Component {
  public:
    SALVO_KIND(Enemy, Component);
    bool active = false;
    // The living figure, hidden at death, and the figure shown at death.
    Ref<Entity> enemy1, enemy2;
    // Coins carried, scattered at death.
    std::vector<Ref<RigidBody>> money;

    void enemy_death();
    void money_explosion();

    void OnFirstFrame() override;

  private:
    Ref<RigidBody> rb;
    Ref<CapsuleCollider> cl;
};

}  // namespace salvo
