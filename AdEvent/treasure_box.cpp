/*
 * Starts the timers on the first frame, one for the treasure-box request and one for
 * interstitials, each only if its flag is set.
 */
#include "AdEvent/treasure_box.h"

#include <algorithm>

#include "AdEvent/ad_event_utils.h"
#include "core/ad_placements.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(TreasureBox);

void TreasureBox::OnCreate() {
    // A later box leaves Instance alone and is not marked to be kept across loads.
    if (Instance) return;
    Instance = this;
    GetEngine().KeepAcrossLoads(GetEntity());
}

// Only the box that Instance points to clears it, so destroying a later one leaves the pointer
// intact.
void TreasureBox::OnDestroy() {
    // The engine itself going away takes the kept box with it.
    if (Instance == this) Instance = nullptr;
}

void TreasureBox::OnFirstFrame() {
    SetActive(boxPanel, false);
    if (boxEnabled) Schedule(&TreasureBox::RepeatBox, boxFirstTime, boxRepeatTime);
    if (adEnabled) Schedule(&TreasureBox::RepeatAd, adFirstTime, adRepeatTime);
}

// Example: first 10 and repeat 30 call at 10, 40 and 70 s; first 10 and repeat 0 call once at 10
// s.
void TreasureBox::Schedule(void (TreasureBox::*call)(), int first, int repeat) {
    auto delay = static_cast<float>(std::max(first, 0));
    if (repeat > 0)
        InvokeRepeating([this, call] { (this->*call)(); }, delay, static_cast<float>(repeat));
    else
        Invoke([this, call] { (this->*call)(); }, delay);
}

void TreasureBox::ShowBoxHanler() {
    SetActive(boxPanel, true);
}

void TreasureBox::RepeatBox() {
    AdEventUtils::BaoXiang();
}

void TreasureBox::RepeatAd() {
    AdEventUtils::ShowInterstitialAd(ad_placements::kMenu);
}

}  // namespace salvo
