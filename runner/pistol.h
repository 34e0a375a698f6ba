// A pistol of the runner's row: fires by itself at random intervals while the run is on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/entity.h"

namespace salvo {

class Bullets;
class Player;

class Pistol : public Component {
  public:
    SALVO_KIND(Pistol, Component);
    // Muzzle point: bullets start at its world position and rotation.
    Ref<Entity> pos_bullet;
    // The speed of a new bullet, along world z.
    float speed_bullet = 60.0f;
    // The scene's bullets in flight, found on the first frame: a shot is one more of them.
    Ref<Bullets> bullets;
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
    // The interval's length in ticks, worked out when the interval changes.
    float _intervalSeconds = -1.0f;
    int64_t _intervalTicks = 0;
};

}  // namespace salvo
