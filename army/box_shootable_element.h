// A shootable box: shows its health as a negative number, flattens a little with every hit and
// disappears (freed at the end of that frame) when its health reaches zero. Its own collider is what
// the army's shots hit (VolleyShots calls Damage); a child named "BoxShootable" holds the collider
// that the army's volley trigger meets first.
#pragma once

#include <glm/glm.hpp>

#include "platform/entity.h"

namespace salvo {

class Label;

class BoxShootableElement : public Component {
  public:
    SALVO_KIND(BoxShootableElement, Component);
    // Hits the box takes before it disappears.
    int health = 0;
    // A world label showing -health.
    Ref<Label> healthText;
    // Activated at every hit (and left on); its Animator, if any, gets the trigger "hit".
    Ref<Entity> hitFx;
    // The point the volley aims at.
    Ref<Entity> shootPoint;
    // How much of the local z scale one hit takes: 1 / health, fixed on the first frame (0 for a
    // box that starts with no health, which would otherwise divide by zero).
    float _scaleAmount = 0.0f;

    // The world position of shootPoint (the box's own position when it has none).
    glm::vec3 ShootPoint() const;
    int Health() const { return health; }
    // One shot's hit.
    void Damage();

    void OnFirstFrame() override;

  private:
    void ShowHealth();
};

}  // namespace salvo
