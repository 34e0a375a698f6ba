/*
 * Carries both rewarded offers from the button press to the grant. A button posts its event's id
 * with the video request; when the service reports that id, the action registered in OnActivate
 * calls DoubleBullets or GetCoin. Each grant has its own flag, set before anything is given, so a
 * repeated report does nothing. The coin amount is fixed at the press and only paid out at the
 * report.
 */
#include "AdEvent/power_up_controller.h"

#include <cmath>
#include <limits>
#include <string>

#include "AdEvent/ad_event_utils.h"
#include "AdEvent/auto_event.h"
#include "AdEvent/win_view.h"
#include "army/bullets_controller.h"
#include "core/game_controller.h"
#include "core/main_controller.h"
#include "core/sounds_controller.h"
#include "core/texts.h"
#include "core/ui_controller.h"
#include "platform/audio.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/vibration.h"

namespace salvo {

SALVO_DEFINE_KIND(PowerUpController);

void PowerUpController::OnCreate() {
    ClaimInstance(this);
}

void PowerUpController::OnActivate() {
    // The actions hold a handle, not the controller itself: an event outlives its scene in the
    // registry's list.
    Ref<PowerUpController> self(this);
    // Each activation registers events with new ids, so a report for an earlier activation's id
    // does not match these.
    doubleBullets = AdEventManager::Register([self] {
        if (PowerUpController* p = self.Get()) p->DoubleBullets();
    });
    claimCoin = AdEventManager::Register([self] {
        if (PowerUpController* p = self.Get()) p->GetCoin();
    });
}

void PowerUpController::OnDeactivate() {
    // This ends the subscription only; the manager's list goes on holding the event.
    if (doubleBullets) doubleBullets->Unregister();
    if (claimCoin) claimCoin->Unregister();
}

void PowerUpController::OnClick_DoubleBullets_RvButton() {
    // Only DecideRewards reads this field. The service's report finds its reward through the event
    // id.
    rewardType = RewardType::Bullets;
    if (doubleBullets) AdEventUtils::PostEvent(*doubleBullets);
}

void PowerUpController::OnClick_DoubleBullet_NoThanksButton() {
    SetActive(doubleBulletRvPanel, false);
    // Declining starts the level's Create state without a reward. DoubleBullets still accepts
    // Create, so a video reported after this can pay out until the level moves further on.
    if (MainController::instance) MainController::instance->SetActionType(GameState::Create);
    if (SoundsController* sounds = SoundsController::instance) sounds->PlayClip(sounds->click);
    Vibrate(27);
}

void PowerUpController::DoubleBullets() {
    MainController* main = MainController::instance;
    // Without a main controller the state counts as None, that is, as not started.
    const GameState state = main ? main->GameState() : GameState::None;
    // A reward that arrives late (after the level has started, or a second report of the same
    // video) must not grow the army again.
    if (_bulletsGranted || (state != GameState::None && state != GameState::Create)) return;
    _bulletsGranted = true;
    SetActive(RewardComplter, true);
    SetActive(doubleBulletRvPanel, false);
    if (BulletsController* army = BulletsController::instance) army->UpdateLength(army->l);
    // From Create there is nothing to move on, so the state is set only when it is still None.
    if (main && state == GameState::None) main->SetActionType(GameState::Create);
}

void PowerUpController::OnClick_ClaimCoinButton() {
    rewardType = RewardType::Money;
    if (RectTransform* arrow = coinMultiplierArrow.Get())
        if (auto* animation = arrow->GetComponent<TweenAnimation>()) animation->Pause();
    // The claim pays what the arrow shows where it stopped.
    MultiplierCoinsBar();
    if (Entity* bar = multiplierScaleBar.Get())
        if (auto* sound = bar->GetComponent<SoundPlayer>()) sound->SetEnabled(false);
    // _claimedCoins keeps the amount until the report arrives; GetCoin pays it without looking at
    // the arrow again.
    if (claimCoin) AdEventUtils::PostEvent(*claimCoin);
}

void PowerUpController::GetCoin() {
    if (_coinsGranted) return;
    _coinsGranted = true;
    // Stored now, so that leaving the screen before the message never loses a paid reward.
    GetEngine().Prefs().Add("TotalMoney", _claimedCoins, kDefaultTotalMoney);
    // The burst is only for show: the money is stored by now, so a missing HUD costs the player
    // nothing.
    if (UIController* hud = UIController::instance) hud->StartRoutine(hud->PlayCoinCollectionFx());
    StartRoutine(ChangeButtonToNextLevel());
}

Routine PowerUpController::ChangeButtonToNextLevel() {
    // The two waits add up to 1.3 s before the buttons change; with the 2 s below, the next level
    // follows about 3.3 s after the grant.
    co_await Seconds(0.8);
    co_await Seconds(0.5);
    SetActive(moneyClaimButton, false);
    SetActive(nextLevelButton, true);
    SetActive(noThanksTextButton, false);
    SetActive(multiplierScaleBar, false);
    if (Label* info = coinRewardInfoText.Get()) {
        info->GetEntity().SetActive(true);
        info->SetText(texts::CoinsClaimed(_claimedCoins));
    }
    co_await Seconds(2.0);
    if (GameController::instance) GameController::instance->On_NextButtonClicked();
}

// The grants keep their own checks, so calling this after the service's report does not pay twice.
void PowerUpController::DecideRewards() {
    switch (rewardType) {
        case RewardType::Money:
            GetCoin();
            break;
        case RewardType::Bullets:
            DoubleBullets();
            break;
        case RewardType::None:
            break;
    }
}

// Without an arrow the previous amount stays as it was.
void PowerUpController::MultiplierCoinsBar() {
    if (RectTransform* arrow = coinMultiplierArrow.Get())
        _claimedCoins = CoinsForArrow(arrow->AnchoredPosition().x);
}

int PowerUpController::CoinsForArrow(float x) {
    const float span = 2.0f * kBarHalfWidth;
    float t = (x + kBarHalfWidth) / span;
    // Positions beyond either end pay the lowest amount: the left side returns here, the right
    // side is set to 0 below.
    if (t < 0.0f) return 200;
    if (t > 1.0f)
        t = 0.0f;
    else if (t > 0.6f)
        // Folded about the middle: 1 - t, computed from x so that both halves round alike.
        t = (kBarHalfWidth - x) / span;
    if (t < 0.2f) return 200;
    if (t < 0.4f) return 300;
    return 500;
}

void PowerUpController::UpdateCoinClaimValue(float val) {
    double coins = static_cast<double>(val) * 100.0;
    // NaN would pass both limit tests and reach the cast, which is undefined for it and for values
    // outside int. Example: 2.5 gives 250, 2.999 gives 299.
    if (std::isnan(coins)) coins = 0.0;
    if (coins > std::numeric_limits<int>::max()) coins = std::numeric_limits<int>::max();
    if (coins < std::numeric_limits<int>::min()) coins = std::numeric_limits<int>::min();
    _claimedCoins = static_cast<int>(std::trunc(coins));
}

}  // namespace salvo
