// The level's two rewarded offers. Before the level starts, a panel offers to double the bullet
// army for a rewarded video; either answer moves the level from None to Create. On the win screen
// an arrow runs along a bar of coin zones (200, 300, 500); the claim button stops it and, after a
// rewarded video, the coins it points at are added to the saved money and the next level follows.
//
// Each offer owns a reward event; its reward is granted only when the ad service reports that
// event's id. The events are made on every activation and unsubscribed on deactivation.
#pragma once

#include <memory>

#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"

namespace salvo {

class AutoEvent;
class Label;
class RectTransform;
class WinView;

class PowerUpController : public Component, public LatestInstance<PowerUpController> {
  public:
    SALVO_KIND(PowerUpController, Component);
    // The reward the last pressed advertisement button asked for.
    enum class RewardType { None = 0, Bullets = 1, Money = 2 };

    // The bar spans the arrow's anchored x from -kBarHalfWidth to +kBarHalfWidth.
    static constexpr float kBarHalfWidth = 245.0f;
    // Stored money a claim adds to when none is stored yet.
    static constexpr int kDefaultTotalMoney = 10;

    Ref<Entity> doubleBulletRvPanel;
    // Shown once the double-bullets reward has been granted.
    Ref<Entity> RewardComplter;
    // Its horizontal anchored position selects the coins; a TweenAnimation on it moves it.
    Ref<RectTransform> coinMultiplierArrow;
    Ref<Label> coinMultipliedText;
    Ref<Entity> moneyClaimButton;
    Ref<Entity> nextLevelButton;
    Ref<Entity> noThanksTextButton;
    // The bar the arrow runs along; it carries a sound player.
    Ref<Entity> multiplierScaleBar;
    // Names the granted coins; its entity stays inactive until then.
    Ref<Label> coinRewardInfoText;
    Ref<WinView> levelCompleteView;
    RewardType rewardType = RewardType::None;
    std::shared_ptr<AutoEvent> doubleBullets;
    std::shared_ptr<AutoEvent> claimCoin;
    int _claimedCoins = 0;

    void OnClick_DoubleBullets_RvButton();
    void OnClick_DoubleBullet_NoThanksButton();
    void OnClick_ClaimCoinButton();
    // The action of `doubleBullets`: doubles the army's rows. Acts once per scene, and only while
    // the level has not started (None or Create); moves None on to Create.
    void DoubleBullets();
    // The action of `claimCoin`: stores the coins at once, then flies the coin burst and moves to
    // the next level. Acts once per scene (there is one win screen per level).
    void GetCoin();
    // Grants the reward `rewardType` names. Nothing in the game calls it: it is there for a
    // control or an animation of the scene to bind.
    void DecideRewards();
    // Sets _claimedCoins from the arrow's position now.
    void MultiplierCoinsBar();
    // Sets _claimedCoins to val × 100, held to the 32-bit range and truncated toward zero.
    void UpdateCoinClaimValue(float val);
    Routine ChangeButtonToNextLevel();

    // The coins for an anchored arrow position: 200 at the ends, 300 next to them, 500 in the
    // middle (zones of 98 pixels; a point on a border belongs to the zone nearer the middle).
    static int CoinsForArrow(float x);

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    bool _bulletsGranted = false;
    bool _coinsGranted = false;
};

}  // namespace salvo
