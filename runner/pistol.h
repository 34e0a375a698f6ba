// A pistol of the runner's row: fires by itself at random intervals while the run is on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/entity.h"

namespace salvo {

class Player;

class Pistol : public Component {
  public:
    SALVO_KIND(Pistol, Component);
    // Muzzle point: bullets start at its world position and rotation.
    Ref<Entity> pos_bullet;
    // The impulse given to a new bullet, along world z.
    float speed_bullet = 60.0f;
    // The bullet template's name.
    std::string bullet_pref;
    Ref<Player> pl;
    // The current firing interval, and the seconds since the last one ended (read from the game's
    // ticks, never summed).
    float counter = 0.25f;
    float cnt = 0.0f;
    // The pistol fires when its interval ends.
    bool active = true;

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // The game tick `cnt` counts from, while the run goes on.
    std::optional<int64_t> _countFrom;
};

}  // namespace salvo
