// The first time a player reaches the gun run, a hint says how to steer the gun; it goes after a
// few seconds or as soon as the finger drags, and is never shown again (kept in the store).
#pragma once

#include <cstdint>

#include "platform/entity.h"

namespace salvo {

class GunMovement;

class GunRunHint : public Component {
  public:
    SALVO_KIND(GunRunHint, Component);
    static constexpr const char* kSeenKey = "gunRunHintSeen";
    Ref<Entity> hint;
    Ref<GunMovement> gun;
    float seconds = 3.5f;
    static constexpr float kLeastSeconds = 1.5f;

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void Hide();
    bool _shown = false;
    bool _done = false;
    int64_t _shownAt = 0;  // the game tick it showed in
};

}  // namespace salvo
