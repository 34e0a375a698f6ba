// A round knocked out of a row by a width loss: it hops off to the side, tumbling, and is gone.
#pragma once

#include "platform/entity.h"

namespace salvo {

class LooseBullet : public Component {
  public:
    SALVO_KIND(LooseBullet, Component);
    float hopDistance = 1.4f;
    float hopHeight = 0.8f;
    float seconds = 0.55f;

    void OnFirstFrame() override;
};

}  // namespace salvo
