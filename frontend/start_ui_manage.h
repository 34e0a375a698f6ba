// The start scene: the privacy consent form, shown at every launch, and the splash that follows
// agreement; "Main" opens three seconds after agreeing. Refusing leaves the form open and says
// that the game needs agreement to start.
// Nothing about the player is asked for or stored before agreement.
#pragma once

#include "platform/entity.h"
#include "platform/ui.h"

namespace salvo {

class StartUiManage : public Component {
  public:
    SALVO_KIND(StartUiManage, Component);
    // Seconds of splash between agreeing and the menu.
    static constexpr float kSplashSeconds = 3.0f;

    Ref<Entity> AgreeForm;
    Ref<Entity> SplashForm;
    Label* AgreeContent = nullptr;
    // Optional: the line that says why the game cannot start without agreement, shown on refusal.
    Ref<Entity> RefusedNotice;

    void OnFirstFrame() override;
    // Hides the form, shows the splash and opens "Main" 3 s later; acts once per scene.
    void OnClickAgree();
    // Nothing starts and nothing is stored: the form stays open, and says why.
    void OnClickRefuse();
    void EnterGame();

  private:
    bool _agreed = false;
};

}  // namespace salvo
