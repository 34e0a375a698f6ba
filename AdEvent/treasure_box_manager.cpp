/*
 * Plays one round of the treasure box per activation. Init empties the bar and starts the routine
 * that drains it, taps add to it, and a check on every frame ends the round once the bar is full
 * enough.
 */
#include "AdEvent/treasure_box_manager.h"

#include "AdEvent/ad_event_utils.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(TreasureBoxManager);

void TreasureBoxManager::OnActivate() {
    Init();
}

void TreasureBoxManager::Init() {
    // Must be cleared before the routine starts, or its loop would end at once after an earlier
    // round.
    IsFinish = false;
    if (BoxSlider) {
        BoxSlider->maxValue = MaxValue;
        BoxSlider->SetValue(0.0f);
    }
    StartRoutine(LoseProgress());
}

Routine TreasureBoxManager::LoseProgress() {
    while (!IsFinish) {
        // Scaled by the frame time, so the drain does not depend on the frame rate. With the
        // defaults it loses 2 a second against 1 per tap, so the bar rises only above two taps a
        // second.
        if (BoxSlider) BoxSlider->SetValue(BoxSlider->Value() - GetEngine().GetTime().deltaTime * LostSpeed);
        co_await NextFrame();
    }
}

void TreasureBoxManager::OnClickOpenBox() {
    IncreaseSliderValue(BoxSlider, Increment);
}

void TreasureBoxManager::IncreaseSliderValue(Slider* slider, float amount) {
    if (slider) slider->SetValue(slider->Value() + amount);
}

float TreasureBoxManager::GetCurrentSliderValue(const Slider* slider) {
    return slider ? slider->Value() : 0.0f;
}

void TreasureBoxManager::OnFrame() {
    CheckIsFinish();
}

// Example with MaxValue 10: at 4 the missing 6 is more than 5 and the box stays shut; at 5 it
// opens.
void TreasureBoxManager::CheckIsFinish() {
    if (!BoxSlider) return;
    // Half full opens the box (with the maximum at MaxValue, as Init sets it).
    if (MaxValue - GetCurrentSliderValue(BoxSlider) > BoxSlider->maxValue * 0.5f) return;
    if (IsFinish) return;
    // Set before the request: it ends the drain loop and keeps a further check from asking for a
    // second video.
    IsFinish = true;
    AdEventUtils::BaoXiangReward();
    GetEntity().SetActive(false);
}

}  // namespace salvo
