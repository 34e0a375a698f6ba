// An enemy of the shooting finales: shot by the scoped shooters and the commando, or killed with
// its tank. Death shows the blood, plays "death" and puts the enemy away 2.5 s later.
#pragma once

#include "platform/entity.h"

namespace salvo {

class EnemyElement : public Component {
  public:
    SALVO_KIND(EnemyElement, Component);
    // The blood effect, inactive until death.
    Ref<Entity> bloodFx;

    // Kills the enemy once: false (and nothing done) when it is already dead, so a corpse shot
    // again, or an enemy shot and then blown up with its tank, is never counted twice.
    bool Death();
    bool IsDead() const { return _dead; }

  private:
    bool _dead = false;
};

}  // namespace salvo
