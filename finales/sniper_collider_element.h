// The sniper collider: where the army stops for a shooting finale. The army's head starts
// CollectBullets when it touches it: 82 bullet visuals jump into the display group while a counter
// runs 1/80 … 80/80 with a looping sound, then shows "--" (on this component, so the show
// belongs to the collider). When the finale is won, the shooter
// starts AfterShootEffects here, which shows the three stars.
//
// Layout: child 0 is the finale's scene (inactive until the shooting begins); child 1 the display
// group, whose child 0 is the stars parent (stars as its children 0, 1 and 2) and whose child 2,
// when named "Ready Text", is a label stripped on the first frame.
#pragma once

#include <vector>

#include "army/sniper_collider.h"
#include "platform/entity.h"
#include "platform/routine.h"

namespace salvo {

class Label;
class SoundPlayer;

class SniperColliderElement : public SniperCollider {
  public:
    SALVO_KIND(SniperColliderElement, SniperCollider);
    // How many visuals jump and where the counter ends; neither depends on the army's size.
    static constexpr int kJumpingBullets = 82;
    static constexpr int kCountedBullets = 80;

    // The bullet visuals and the landing point of each (at least 82 of both).
    std::vector<Ref<Entity>> bulletsList;
    std::vector<Ref<Entity>> positionList;
    // The running count; the entity after it among its siblings is hidden together with it.
    Label* collectedBulletText = nullptr;
    // The collection loop, made on the first frame.
    SoundPlayer* audioSource = nullptr;
    Ref<Entity> starsParent;
    std::vector<Ref<Entity>> _starsList;

    Routine CollectBullets() override;
    Routine AfterShootEffects() override;

    void OnFirstFrame() override;

  private:
    Routine IncreaseCount();
    // The stars are shown once, however many closings ask for them.
    bool _starsShown = false;
};

}  // namespace salvo
