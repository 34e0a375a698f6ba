// A numbered barrel: each bullet takes one off, and at the last one it bursts into pieces.
// Touching a standing barrel ends the run.
#pragma once

#include <vector>

#include "platform/entity.h"

namespace salvo {

class Label;
class MeshRenderer;

class BarrellObstacle : public Component {
  public:
    SALVO_KIND(BarrellObstacle, Component);
    // The pieces, each with a kinematic body until the burst.
    std::vector<Ref<Entity>> barrell_parts;
    // The whole barrel's mesh; its tagged collider sits below it, so hiding it ends the contacts.
    Ref<Entity> obstacle;
    Ref<Label> text;
    // Hits still needed.
    int number = 10;
    // One of them colours the barrel.
    std::vector<glm::vec4> mats;

    void generate_barrell();
    // One bullet hit: counts down, and bursts at the last one. A burst barrel takes no more hits.
    void decrease_barrell();
    bool Burst() const { return _burst; }

    void OnFirstFrame() override { generate_barrell(); }

  private:
    bool _burst = false;
};

}  // namespace salvo
