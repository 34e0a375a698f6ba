/*
 * Makes two ad-service calls in sequence from the first-frame hook, keeping no state.
 */
#include "frontend/game_scene.h"

#include "platform/ads.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(GameScene);

void GameScene::OnFirstFrame() {
    AdService& ads = GetEngine().Ads();
    ads.HideLoadingPanel();
    ads.DisableLogCanvas();
}

}  // namespace salvo
