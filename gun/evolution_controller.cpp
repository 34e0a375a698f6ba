#include "gun/evolution_controller.h"

#include <algorithm>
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

void EvolutionController::FollowCount(float startX, int& last) {
    Entity* row = gunsRow.Get();
    if (!row) return;
    int era = 0;
    while (era + 1 < static_cast<int>(eraYears.size()) &&
           eraYears[static_cast<size_t>(era + 1)] <= _currentYear)
        ++era;
    if (era == last) return;
    last = era;
    float slide = std::min(slidingVal, eraSpacing * static_cast<float>(era));
    GetEngine().Tweens().KillAll(*row);
    GetEngine().Tweens().MoveX(*row, startX - slide, kEraSlideSeconds).SetOwner(*this);
}

Routine EvolutionController::FinishLineCalculateYears() {
    const bool byEra = !eraYears.empty() && eraSpacing > 0.0f;
    float startX = 0.0f;
    int era = 0;
    if (Entity* row = gunsRow.Get()) {
        startX = row->Position().x;
        if (!byEra) GetEngine().Tweens().MoveX(*row, startX - slidingVal, 1.5f).SetOwner(*this);
    }
    _counting = true;
    while (_currentYear < targetYear) {
        ++_currentYear;
        if (yearsText) yearsText->SetText(std::to_string(_currentYear));
        if (byEra) FollowCount(startX, era);
        co_await Seconds(0.1);
    }
    _counting = false;
    // A skipped count jumps to its last year: the row follows it there.
    if (byEra) FollowCount(startX, era);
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
