// The skin shop: six pistol skins bought with coins and selected for the next run, and a rewarded
// video "1001" worth 40 coins.
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/entity.h"

namespace salvo {

class Label;

// The reward key of the shop's video.
inline constexpr const char* kSkinRewardKey = "1001";
inline constexpr int kRewardCoins = 40;

class manageskin : public Component {
  public:
    SALVO_KIND(manageskin, Component);
    // The shop cards, by skin index: child 2 the owned element, child 3 the sale element (its
    // child 0 the price label).
    std::vector<Ref<Entity>> players;
    // The highlight of each card, shown for the skin in use.
    std::vector<Ref<Entity>> activebackground;
    Ref<Label> coincorner;
    Ref<Label> coinsBuy;
    // Prices of skins 1 to 5 (index 0 is skin 1).
    std::vector<int> price;
    // Optional: shown for a moment when a tap asks for a skin the coins do not pay for.
    Ref<Entity> shortOfCoins;
    float shortOfCoinsSeconds = 1.2f;

    // Buys skin `player` (1 to 5) when it is not owned and enough coins are held.
    void btn_buy(int player);
    // Uses skin `i` (0 to 5) for the next runs, when it is owned.
    void selectSkin(int i);
    // Leaves the shop: the scene reloads with the selected skin.
    void getback();
    // Asks for the rewarded video; its reward arrives once, only if it is watched to the end.
    void btn_reward_coins();
    void OnAddCoinSuccess();
    void CompleteMethod(bool completed, const std::string& advertiser);

    // A rewarded video has been asked for and has not paid out yet.
    bool RewardPending() const { return _pending; }

    void OnFirstFrame() override;
    void OnDeactivate() override;

  private:
    // Skin `s`'s card, when the shop has one built whole.
    Entity* Card(int s) const;
    void RefreshCards();
    void ShowCoins();
    void SetHighlight(int skin, bool shown);
    void EndRewardRequest();
    // The card shakes and the notice shows: the tap was seen, the coins are short.
    void ShowShortOfCoins(int skin);
    int saveSkin = 0;
    int _noticeCall = -1;
    std::vector<glm::vec3> _cardHomes;
    bool _pending = false;
};

}  // namespace salvo
