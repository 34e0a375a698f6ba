// The runner's camera: follows a target along the track's centre line (x = 0), and can glide to a
// fixed final point.
#pragma once

#include <glm/glm.hpp>

#include "platform/entity.h"

namespace salvo {

class CamFollow : public Component {
  public:
    SALVO_KIND(CamFollow, Component);
    Ref<Entity> target;
    // Camera position minus target position, taken on the first frame.
    glm::vec3 ofsset{0.0f};
    // Follow rate, per second.
    float speed = 6.0f;
    bool is_active = true;
    bool is_final = false;
    // The final camera point; found by the tag "final_pos" when not set.
    Ref<Entity> final_pos;

    void OnFirstFrame() override;
    void OnLateFrame() override;
};

}  // namespace salvo
