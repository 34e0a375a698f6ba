// The parent of a run of pillars: on its first frame it gives its children their health, in
// steps of `valueDifference` every three pillars (1, 1, 1, 1 + d, ...). The last child is the end
// of the run and keeps the health the scene gave it.
#pragma once

#include "platform/entity.h"

namespace salvo {

class PillarsParent : public Component {
  public:
    SALVO_KIND(PillarsParent, Component);
    int valueDifference = 0;
    // The health of the next pillar, and how many have had it so far.
    int _value = 1;
    int _counter = 0;

    void OnFirstFrame() override;
};

}  // namespace salvo
