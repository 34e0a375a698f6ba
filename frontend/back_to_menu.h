// On a game scene: the Back key (Escape, the phone's back button) leads to the main menu. With a
// question set, it asks first: the game stops while it asks (its time stands still), "confirm"
// goes to the menu and "cancel" (or Back again) plays on.
#pragma once

#include "platform/entity.h"

namespace salvo {

class BackToMenu : public Component {
  public:
    SALVO_KIND(BackToMenu, Component);
    // Optional: the question shown before leaving; its buttons call Confirm and Cancel.
    Ref<Entity> question;

    // Asks, or leaves at once without a question.
    void Ask();
    // Leaves for the menu.
    void Confirm();
    // Closes the question and plays on.
    void Cancel();
    bool Asking() const { return _asking; }

    void OnFrame() override;
    void OnDestroy() override;

  private:
    void Resume();
    bool _leaving = false;
    bool _asking = false;
    float _timeScale = 1.0f;  // the time scale the question stopped
};

}  // namespace salvo
