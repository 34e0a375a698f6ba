// A tank of the scoped finales: it drives along its own path until it is blasted. The blast stops
// it, kills its enemy (who falls off), shows the explosion and throws its parts apart.
#pragma once

#include <vector>

#include "platform/entity.h"

namespace salvo {

class EnemyElement;
class PathFollower;

class TankElement : public Component {
  public:
    SALVO_KIND(TankElement, Component);
    // The enemy riding the tank; dies with it.
    EnemyElement* presentEnemy = nullptr;
    // Parts that fly apart: each with a disabled collider and a kinematic body until the blast.
    std::vector<Ref<Entity>> blastObjects;
    // The explosion, inactive until the blast.
    Ref<Entity> blastFx;
    // A help arrow shown with the tank, hidden by the blast (optional).
    Ref<Entity> arrowHelp;
    // How hard the blast throws each part away from the tank's middle (and up).
    float blastImpulse = 4.0f;
    PathFollower* _follower = nullptr;

    void Blast();
    bool Blasted() const { return _blasted; }

    void OnFirstFrame() override;

  private:
    bool _blasted = false;
};

}  // namespace salvo
