// Turns its entity (a camera or a camera holder) when the player drags: while the pointer is held
// by the pointer axes, and with exactly one finger down by that finger's movement. Both apply in
// a frame where both hold. No limits, no smoothing; the roll (z) is never changed.
#pragma once

#include <glm/glm.hpp>

#include "platform/entity.h"

namespace salvo {

class CamRotation : public Component {
  public:
    SALVO_KIND(CamRotation, Component);
    float rotationSpeed = 1.0f;
    glm::vec2 touchStartPos{0.0f};
    glm::vec2 touchDelta{0.0f};

    void OnFrame() override;
};

}  // namespace salvo
