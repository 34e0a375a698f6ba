// On a game scene: tells the player-protection service, on the first frame, to hide its loading
// panel and then to disable its log canvas.
#pragma once

#include "platform/entity.h"

namespace salvo {

class GameScene : public Component {
  public:
    SALVO_KIND(GameScene, Component);
    void OnFirstFrame() override;
};

}  // namespace salvo
