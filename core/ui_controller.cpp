/*
 * Switches the level's canvases as MainController's game state changes, and shows the money total
 * kept in the preference store. The first frame fills the labels from the store; from then on the
 * state handler opens and closes canvases, sending the win and fail screens through ShowLater,
 * which also requests their interstitial. The coin burst is a separate routine that only moves
 * coins: the total changes through UpdateMoneyCount alone.
 */
#include "core/ui_controller.h"

#include <string>

#include "core/ad_placements.h"
#include "core/main_controller.h"
#include "core/money.h"
#include "core/scene_indices.h"
#include "core/texts.h"
#include "platform/ads.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/tween.h"

namespace salvo {

SALVO_DEFINE_KIND(UIController);

namespace {
constexpr float kEndScreenDelay = 1.5f;
}  // namespace

void UIController::OnCreate() {
    ClaimInstance(this);
}

void UIController::OnActivate() {
    MainController::GameStateChanged.Subscribe(
        this, [this](GameState n, GameState o) { GameManager_GameStateChanged(n, o); });
}

// The subscribed callback captures this object, so it must not stay registered once the controller
// is switched off. The object's own address is the key that finds it again.
void UIController::OnDeactivate() {
    MainController::GameStateChanged.Unsubscribe(this);
}

void UIController::OnFirstFrame() {
    PrefStore& prefs = GetEngine().Prefs();
    _totalMoney = prefs.GetInt("TotalMoney", 0);
    if (moneyCountText) moneyCountText->SetText(std::to_string(_totalMoney));
    if (missionText) missionText->SetText(texts::Mission(prefs.GetInt("level", 1)));
    SetActive(powerUpCanvas, true);
    Ads().Request(AdKind::Interstitial, {ad_placements::kLevelStart});
}

void UIController::GameManager_GameStateChanged(GameState newState, GameState) {
    switch (newState) {
        case GameState::None:
        case GameState::Create:
            break;
        // The commando finale also comes back to this state, so this case undoes Shooting: the HUD
        // returns and the shooting canvas closes.
        case GameState::Gameplay:
            SetActive(gameStartTutorial, false);
            SetActive(HUD, true);
            SetActive(fpsShootingCanvas, false);
            break;
        case GameState::BulletCollection:
            // Without a sniper panel the HUD stays up through the collection.
            if (sniperPanel) {
                SetActive(sniperPanel, true);
                SetActive(HUD, false);
            }
            break;
        case GameState::Shooting:
            SetActive(fpsShootingCanvas, true);
            SetActive(sniperPanel, false);
            SetActive(HUD, false);
            break;
        case GameState::FinishReached:
            SetActive(gunEvolutionCanvas, true);
            break;
        case GameState::Levelwin:
            ShowLater(winCanvas, ad_placements::kLevelWin);
            break;
        case GameState::Levelfail:
            ShowLater(failCanvas, ad_placements::kLevelFail);
            break;
    }
}

// The placement is held as a bare pointer through the delay, so it must point at text that
// outlives the call, such as a string literal.
void UIController::ShowLater(Ref<Entity> screen, const char* placement) {
    // Real time: the end screens come 1.5 s later whatever the time scale. The call belongs to
    // this controller, so it dies with the scene.
    InvokeRealtime(
        [screen, placement] {
            SetActive(screen, true);
            Ads().Request(AdKind::Interstitial, {placement});
        },
        kEndScreenDelay);
}

void UIController::UpdateMoneyCount(int val) {
    // Added by the store itself, so a second copy of the game on the same store loses nothing.
    _totalMoney = GetEngine().Prefs().Add("TotalMoney", val, 0);
    // Shows the store's sum, not the old label plus val: with 100 shown, 150 stored meanwhile and
    // val 20, the label reads 170.
    if (moneyCountText) moneyCountText->SetText(std::to_string(_totalMoney));
}

void UIController::ShowFailReason(const char* reason) {
    if (failReasonText) failReasonText->SetText(reason);
}

void UIController::BackMainMenu() {
    GetEngine().LoadScene(kMainSceneName);
}

Routine UIController::PlayCoinCollectionFx() {
    SetActive(moneyFxParent, true);
    TweenManager& tweens = GetEngine().Tweens();
    glm::vec3 center = centerParticleRect ? centerParticleRect->LocalPosition() : glm::vec3(0.0f);
    // A burst leaves its coins on the money icon, so the next one spreads them to the places they
    // had before the first.
    if (_coinHomes.size() != moneyParticlesRect.size()) {
        // An empty slot still gets an entry, so that index i means the same coin in both lists.
        _coinHomes.clear();
        for (Ref<Entity>& coin : moneyParticlesRect)
            _coinHomes.push_back(coin ? coin->LocalPosition() : glm::vec3(0.0f));
    }
    for (size_t i = 0; i < moneyParticlesRect.size(); ++i) {
        Entity* c = moneyParticlesRect[i].Get();
        if (!c) continue;
        c->SetActive(true);
        c->SetLocalPosition(center);
        tweens.LocalMove(*c, _coinHomes[i], 0.5f).SetOwner(*this);
    }
    co_await Seconds(0.85);
    // The loop keeps its place in the vector across the waits, so moneyParticlesRect must not be
    // resized during a burst. Each coin is looked up again, since it may have gone while the
    // routine slept.
    for (Ref<Entity>& coin : moneyParticlesRect) {
        Entity* c = coin.Get();
        if (!c) continue;
        // World positions here, unlike the local ones of the spread, because the icon need not
        // share the coins' parent. Without an icon the coin stays where it is and is hidden after
        // 0.4 s.
        glm::vec3 target = moneyCountIcon ? moneyCountIcon->Position() : c->Position();
        Ref<Entity> handle = coin;
        tweens.Move(*c, target, 0.4f).SetOwner(*this).OnComplete([handle] {
            if (Entity* done = handle.Get()) done->SetActive(false);
        });
        co_await Seconds(0.02);
    }
    co_await NextFrame();
}

}  // namespace salvo
