/*
 * Fills in the win screen on activation and reveals its no-thanks button after a delay.
 */
#include "AdEvent/win_view.h"

#include <string>

#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(WinView);

void WinView::OnActivate() {
    StartRoutine(ShowNoThanksLater());
    // Read once per activation: coins claimed later do not change this label here.
    if (Label* total = totalMoneyEarnedUiText.Get())
        total->SetText(std::to_string(GetEngine().Prefs().GetInt("TotalMoney", 0)));
}

Routine WinView::ShowNoThanksLater() {
    co_await Seconds(kNoThanksDelay);
    if (Entity* button = noThanksButton.Get()) button->SetActive(true);
}

}  // namespace salvo
