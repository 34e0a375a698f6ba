// On a game scene: the Back key (Escape, the phone's back button) returns to the main menu.
#pragma once

#include "platform/entity.h"

namespace salvo {

class BackToMenu : public Component {
  public:
    void OnFrame() override;

  private:
    bool _leaving = false;
};

}  // namespace salvo
