// The army's head: turns each trigger contact into its action. Six independent tests, in order,
// so one contact can match more than one: gate, money ("Dollar"), finish line ("Finish"), sniper
// collider, bullet pickup ("BulletCollectible") and decoration (a name with "Half Sphere" or
// "Hump"). Once the level has failed, the head ignores gates, the finish line, sniper colliders and
// bullet pickups; money and decorations still act.
#pragma once

#include "army/gate_element.h"
#include "platform/entity.h"

namespace salvo {

class BulletsController;

class BulletInteractions : public Component {
  public:
    SALVO_KIND(BulletInteractions, Component);
    // The army on the parent entity, found on the first frame.
    BulletsController* _bulletsController = nullptr;

    void OnFirstFrame() override;
    void OnTriggerContact(Collider& other) override;

  private:
    void ChangeBulletsAmount(GateType type, int value);
};

}  // namespace salvo
