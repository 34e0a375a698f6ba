// A numbered wall: like a barrel, it counts down under fire and bursts at the last hit.
#pragma once

#include <vector>

#include "platform/entity.h"

namespace salvo {

class Label;

class WallObstacle : public Component {
  public:
    SALVO_KIND(WallObstacle, Component);
    std::vector<Ref<Entity>> wall_parts;
    Ref<Entity> obstacle;
    Ref<Label> text;
    int number = 10;

    void generate_wall();
    void decrease_wall();
    bool Burst() const { return _burst; }

    void OnFirstFrame() override { generate_wall(); }

  private:
    bool _burst = false;
};

}  // namespace salvo
