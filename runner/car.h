// The car of the finale: numbered 140 to 219, it drives off at the finish line. Each bullet takes
// one off and tears off its last parts; it explodes at 1. Exploding, escaping or the runner's
// countdown running out all win the run.
#pragma once

#include <vector>

#include "platform/entity.h"

namespace salvo {

class Animator;
class Label;
class Player;
class RigidBody;

class Car : public Component {
  public:
    SALVO_KIND(Car, Component);
    // Banknotes that fly out when the car explodes.
    std::vector<Ref<RigidBody>> money;
    // Parts torn off one by one over the last hits.
    std::vector<Ref<RigidBody>> car_parts;
    int number = 140;
    // Plays "escape", "explosion" and "lost".
    Ref<Animator> anim;
    float speed = 10.0f;
    // Driving and hittable.
    bool active = false;
    // The end point: reaching its world z ends the finale.
    Ref<Entity> pos;
    Ref<Label> text;

    // One bullet hit; nothing unless the car is driving and the run is on.
    void decrease_car();

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    Player* RunningPlayer() const;
};

}  // namespace salvo
