/*
 * Runs the skin shop: the first frame fills in the cards from the saved progress, and the buttons
 * then change that progress and redraw what it affects. Buying and selecting go through
 * GameManager, which holds the coins, the owned skins and the skin in use. A rewarded video is
 * tracked by `_pending`, set together with a subscription; paying out, leaving or deactivation
 * ends both.
 */
#include "runner/manageskin.h"

#include <cmath>
#include <string>

#include "platform/ads.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "runner/game_manager.h"
#include "runner/sound_manager.h"

namespace salvo {

SALVO_DEFINE_KIND(manageskin);

namespace {

bool ValidSkin(int i) {
    return i >= 0 && i < kSkinCount;
}

// An owned skin's card offers it for use, any other card its price.
void ShowOwned(Entity& card, bool owned) {
    card.Child(2)->SetActive(owned);
    card.Child(3)->SetActive(!owned);
}

}  // namespace

void manageskin::OnFirstFrame() {
    (void)saveSkin;
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    ShowCoins();
    SetActive(shortOfCoins, false);
    // Records the resting places before a shake can move a card. An empty reference still adds an
    // entry, so the list keeps the same indices as `players`.
    for (const Ref<Entity>& card : players)
        _cardHomes.push_back(card ? card->LocalPosition() : glm::vec3(0.0f));
    for (int s = 1; s < kSkinCount; ++s) {
        Entity* card = Card(s);
        if (!card) continue;
        Entity* sale = card->Child(3);
        // Prices start at skin 1, so skin 3 reads price[2]. A card without a price or a label
        // child keeps its text.
        if (sale->ChildCount() > 0 && static_cast<size_t>(s - 1) < price.size())
            if (auto* label = sale->Child(0)->GetComponentInChildren<Label>(true))
                label->SetText(std::to_string(price[static_cast<size_t>(s - 1)]));
        bool owned = gm->owns_skin(s);
        if (owned) LogLine(card->Name());
        ShowOwned(*card, owned);
    }
    SetHighlight(gm->getactivSkin(), true);
}

void manageskin::ShowCoins() {
    if (Label* label = coincorner.Get())
        label->SetText(std::to_string(GameManager::instance ? GameManager::instance->getcoin() : 0));
}

// Ignores an index outside the list, since the skin in use comes from the store and may have no
// highlight here.
void manageskin::SetHighlight(int skin, bool shown) {
    if (skin < 0 || skin >= static_cast<int>(activebackground.size())) return;
    SetActive(activebackground[static_cast<size_t>(skin)], shown);
}

// Requires four children because ShowOwned uses children 2 and 3 without checking them.
Entity* manageskin::Card(int s) const {
    if (!ValidSkin(s) || s >= static_cast<int>(players.size())) return nullptr;
    Entity* card = players[static_cast<size_t>(s)].Get();
    return card && card->ChildCount() >= 4 ? card : nullptr;
}

// Needs a live GameManager, which btn_buy has checked before calling.
void manageskin::RefreshCards() {
    GameManager* gm = GameManager::instance;
    for (int s = 0; s < kSkinCount; ++s)
        if (Entity* card = Card(s)) ShowOwned(*card, gm->owns_skin(s));
}

void manageskin::btn_buy(int player) {
    GameManager* gm = GameManager::instance;
    if (!gm || player < 1 || player >= kSkinCount) return;
    if (static_cast<size_t>(player - 1) >= price.size()) return;
    if (gm->owns_skin(player)) return;
    int cost = price[static_cast<size_t>(player - 1)];
    // Holding exactly the price is enough; only fewer coins lead to the notice and the shake.
    if (gm->getcoin() < cost) {
        ShowShortOfCoins(player);
        return;
    }
    gm->buy_skin(player, cost);
    SoundManager::PlayIfLoaded("openskin");
    RefreshCards();
    SetHighlight(gm->getactivSkin(), true);
    ShowCoins();
}

void manageskin::ShowShortOfCoins(int skin) {
    if (Entity* notice = shortOfCoins.Get()) {
        // Drops the hide left from an earlier tap. With taps at 0 and 1.0 s and a 1.2 s notice, it
        // hides at 2.2 s; the old call would have hidden it at 1.2 s.
        CancelInvoke(_noticeCall);
        notice->SetActive(true);
        Ref<Entity> handle = shortOfCoins;
        _noticeCall = Invoke([handle] { SetActive(handle, false); }, shortOfCoinsSeconds);
    }
    Entity* card = Card(skin);
    if (!card || static_cast<size_t>(skin) >= _cardHomes.size()) return;
    // A short sideways shake that dies out, always from the card's own place, so repeated taps
    // never walk it off.
    const glm::vec3 home = _cardHomes[static_cast<size_t>(skin)];
    TweenManager& tweens = GetEngine().Tweens();
    // The running shake has to stop before the card goes home, or it would go on moving the card
    // alongside the new one.
    tweens.KillAll(*card);
    card->SetLocalPosition(home);
    Ref<Entity> handle = *card;
    // The factor (1 - t) shrinks the swing from 26 units to at most 13 halfway and to 0 at t = 1,
    // so the card ends exactly at home. The handle is looked up on each step in case the card has
    // gone.
    tweens
        .Value(*card, 0.0f, 1.0f, 0.4f,
               [handle, home](float t) {
                   if (Entity* c = handle.Get())
                       c->SetLocalPosition(home + glm::vec3(Sin(t * 18.85f) * (1.0f - t) * 26.0f, 0, 0));
               })
        .SetOwner(*this);
}

void manageskin::selectSkin(int i) {
    GameManager* gm = GameManager::instance;
    if (!gm || !ValidSkin(i) || !gm->owns_skin(i)) return;
    SoundManager::PlayIfLoaded("click");
    // The old highlight goes off before the store changes, because afterwards getactivSkin returns
    // the new skin.
    SetHighlight(gm->getactivSkin(), false);
    gm->setactivSkin(i);
    SetHighlight(i, true);
}

void manageskin::getback() {
    SoundManager::PlayIfLoaded("click");
    EndRewardRequest();
    GetEngine().LoadScene(GetEngine().ActiveScene().BuildIndex());
}

void manageskin::btn_reward_coins() {
    AdService& ads = GetEngine().Ads();
    _pending = true;
    // The grant comes only through this subscription, which lasts until it pays out once or the
    // shop closes: a report nobody asked for, or a second one, adds nothing.
    ads.Rewards().Subscribe(kSkinRewardKey, [this](const std::string&) {
        if (!_pending) return;
        EndRewardRequest();
        OnAddCoinSuccess();
    });
    ads.Request(AdKind::RewardedVideo, {kSkinRewardKey});
}

// Does nothing when no request is pending, so the payout, getback and OnDeactivate can each call
// it in any order.
void manageskin::EndRewardRequest() {
    if (!_pending) return;
    _pending = false;
    GetEngine().Ads().Rewards().Unsubscribe(kSkinRewardKey);
}

// The subscription's callback holds a plain `this`, so it must end before the shop goes away.
void manageskin::OnDeactivate() {
    EndRewardRequest();
}

void manageskin::OnAddCoinSuccess() {
    CompleteMethod(true, "");
}

// Last step of a payout: the subscription calls OnAddCoinSuccess, which passes true here. With
// false, it logs the result and adds no coins.
void manageskin::CompleteMethod(bool completed, const std::string& advertiser) {
    LogLine("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
    if (!completed) return;
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->add_coins(kRewardCoins);
    ShowCoins();
}

}  // namespace salvo
