// The devil of every fifth track: it kills the runner on contact unless it was shot down first.
#pragma once

#include "platform/entity.h"

namespace salvo {

class Animator;
class Label;
class RigidBody;

class DevilEnemy : public Component {
  public:
    SALVO_KIND(DevilEnemy, Component);
    bool active = false;
    // Hits still needed.
    int number = 100;
    Ref<Label> text;
    // Plays "attack" and "death".
    Ref<Animator> anim;

    // One bullet hit: counts down, and falls at the last one.
    void enemy_death();

    void OnFirstFrame() override;

  private:
    Ref<RigidBody> rb;
};

}  // namespace salvo
