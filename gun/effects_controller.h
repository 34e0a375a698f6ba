// The level's flying-icon effects: collected money flies from the collector's place on screen to
// the money counter (every collection is worth 2 coins), and at the finish line a stream of bullet
// icons flies to the bullet icon.
#pragma once

#include <string>

#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"

namespace salvo {

class Camera;

class EffectsController : public Component, public LatestInstance<EffectsController> {
  public:
    SALVO_KIND(EffectsController, Component);
    // A group of coin icons for the screen canvas; each child is one icon.
    std::string moneyUiBundlePrefab;
    // Taken from the HUD on the first frame: the coins' destination and the icons' parent.
    Ref<Entity> _moneyIconRt;
    Ref<Entity> _canvasTransform;
    Camera* _camera = nullptr;
    // A group of bullet icons, and where they fly.
    std::string bulletBundlePrefab;
    Ref<Entity> bulletIcon;

    // Coins fly from `playerPos` (a world position) to the money counter; 2 coins are added at once.
    void PlayMoneyCollectionEffect(glm::vec3 playerPos);
    // The bullet-icon stream at the finish line: 50 groups of icons, one every 0.02 s, each placed
    // on the canvas where its template puts it, fly to `bulletIcon`. `val` does not change it.
    Routine PlayBulletsCollectionEffect(int val);
    static constexpr int kBulletPasses = 50;

    void OnCreate() override;
    void OnFirstFrame() override;
};

}  // namespace salvo
