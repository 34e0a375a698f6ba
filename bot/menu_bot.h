// The bot on the front end's scenes: it agrees to the consent form, waits for the menu, and
// starts the stored level, tapping the real buttons as a player would.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/entity.h"

namespace salvo {

class MenuBot : public Component {
  public:
    SALVO_KIND(MenuBot, Component);
    // Seconds the bot reads a screen before it taps.
    float thinkSeconds = 0.6f;

    void OnFrame() override;

  private:
    // The button this scene's bot taps: agree on the consent form, start on the menu.
    std::string Target() const;
    int64_t _since = -1;  // the game tick the bot first looked at the scene
    bool _pressed = false;
    bool _done = false;
    glm::vec2 _at{0.0f};
};

}  // namespace salvo
