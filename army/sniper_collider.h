// What the army needs of a sniper collider: the stop on the track where a shooting finale opens.
// The finales implement it (SniperColliderElement), so the army reaches them only through this.
//
// The collider's entity holds the finale's whole scene as child 0 (inactive until the shooting
// begins) and its display group as child 1.
#pragma once

#include "platform/entity.h"
#include "platform/routine.h"

namespace salvo {

class SniperCollider : public Component {
  public:
    SALVO_KIND(SniperCollider, Component);
    // Child 0 of the collider's entity, or null when it has none.
    Entity* ShootingEnvironment() const {
        Entity& e = GetEntity();
        return e.ChildCount() > 0 ? e.Child(0) : nullptr;
    }
    // The bullet show of the hand-over; it runs on the collider itself.
    virtual Routine CollectBullets() = 0;
    // The stars shown once the finale is won.
    virtual Routine AfterShootEffects() = 0;
};

}  // namespace salvo
