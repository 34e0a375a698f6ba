#include "gun/evolution_controller.h"

#include <string>

#include "core/money.h"
#include "core/ui_controller.h"
#include "gun/gun_movement.h"
#include "platform/loop.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(EvolutionController);

void EvolutionController::OnCreate() {
    ClaimInstance(this);
}

void EvolutionController::IncreaseYear(int val) {
    _currentYear = SaturatingAdd(_currentYear, val);
}

void EvolutionController::SkipCount() {
    if (!_counting || _currentYear >= targetYear) return;
    // The routine's wait under way ends as it would; it then finds the count done.
    _currentYear = targetYear;
    if (yearsText) yearsText->SetText(std::to_string(_currentYear));
}

Routine EvolutionController::FinishLineCalculateYears() {
    if (Entity* row = gunsRow.Get())
        GetEngine().Tweens().MoveX(*row, row->Position().x - slidingVal, 1.5f).SetOwner(*this);
    _counting = true;
    while (_currentYear < targetYear) {
        ++_currentYear;
        if (yearsText) yearsText->SetText(std::to_string(_currentYear));
        co_await Seconds(0.1);
    }
    _counting = false;
    co_await Seconds(1.5);
    if (GunMovement* gun = GetEngine().FindComponent<GunMovement>(true)) gun->StartMovement();
    // The screen has done its part (the finish comes once a level): hidden at once, freed at the
    // end of the frame with the year label and the row.
    if (UIController* hud = UIController::instance)
        if (Entity* screen = hud->gunEvolutionCanvas.Get()) {
            screen->SetActive(false);
            Destroy(*screen);
            yearsText = nullptr;
        }
}

}  // namespace salvo
