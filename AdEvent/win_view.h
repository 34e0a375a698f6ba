// The win screen's own behaviour: it shows the saved money total when the screen opens and reveals the
// no-thanks button 3 s later.
#pragma once

#include "platform/entity.h"
#include "platform/routine.h"

namespace salvo {

class Label;

class WinView : public Component {
  public:
    SALVO_KIND(WinView, Component);
    static constexpr double kNoThanksDelay = 3.0;

    Ref<Entity> noThanksButton;
    Ref<Label> totalMoneyEarnedUiText;

    void OnActivate() override;

  private:
    Routine ShowNoThanksLater();
};

}  // namespace salvo
