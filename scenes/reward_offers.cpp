/*
 * Builds the widgets of two video offers and connects them in both directions: the controller
 * receives references to the parts it has to show, hide or rewrite, and the buttons call back into
 * it through captured pointers. The double-bullets offer is always built, the coin multiplier only
 * when there is a win canvas. That second part looks up "Panel" and "Button" by name in the win
 * canvas, so the win screen has to be complete beforehand. No reward is granted here; the code
 * only lays out the choices and sets up the animations.
 */
#include "scenes/reward_offers.h"

#include <string>

#include "AdEvent/power_up_controller.h"
#include "AdEvent/win_view.h"
#include "core/game_controller.h"
#include "core/sound_clips.h"
#include "core/texts.h"
#include "core/ui_controller.h"
#include "platform/audio.h"
#include "platform/tween.h"
#include "scenes/ui_builders.h"

namespace salvo {

namespace {

// Alpha 0 makes the image invisible, yet it still gives a text button a rectangle that can be
// tapped.
constexpr glm::vec4 kClear{1.0f, 1.0f, 1.0f, 0.0f};
constexpr glm::vec4 kSoftWhite{1.0f, 1.0f, 1.0f, 0.75f};
constexpr glm::vec4 kZone200{0.38f, 0.56f, 0.86f, 1.0f};
constexpr glm::vec4 kZone300{0.24f, 0.74f, 0.4f, 1.0f};
constexpr glm::vec4 kZone500{1.0f, 0.74f, 0.16f, 1.0f};

// A flat text button: a clear, clickable rectangle with a label.
Button& TextButton(Scene& scene, Entity& parent, const std::string& name, const std::string& text,
                   glm::vec2 anchor, glm::vec2 size, std::function<void()> onClick) {
    Entity& e = ui::Box(scene, parent, name, anchor, {0, 0}, size);
    ui::AddImage(e, kClear, Image::Shape::Rect);
    auto& button = e.AddComponent<Button>();
    button.AddListener(std::move(onClick));
    Entity& caption = ui::Fill(scene, e, "Text");
    // The font follows the button's height: a button 110 high gets a size of 49.5.
    ui::AddLabel(caption, text, size.y * 0.45f, kSoftWhite);
    return button;
}

// The offer's panel is left active when this returns, and only the reward banner is hidden.
// Showing or hiding the panel is up to the controller, which gets it in `doubleBulletRvPanel`.
void BuildDoubleBulletsOffer(Scene& scene, Entity& canvas, PowerUpController& offers) {
    PowerUpController* controller = &offers;

    Entity& panelRoot = ui::Fill(scene, canvas, "DoubleBulletRvPanel");
    ui::AddImage(panelRoot, ui::kDim, Image::Shape::Rect);
    Entity& panel = ui::Box(scene, panelRoot, "Panel", {0.5f, 0.56f}, {0, 0}, {880, 760});
    ui::AddImage(panel, ui::kPanel, Image::Shape::Rounded, 56);
    Entity& title = ui::Box(scene, panel, "Title", {0.5f, 0.86f}, {0, 0}, {800, 140});
    ui::AddLabel(title, texts::kDoubleBullets, 100, ui::kGold);
    Entity& badge = ui::Box(scene, panel, "Badge", {0.5f, 0.55f}, {0, 0}, {230, 230});
    ui::AddImage(badge, ui::kGold, Image::Shape::Circle);
    Entity& badgeText = ui::Fill(scene, badge, "Text");
    ui::AddLabel(badgeText, "×2", 110, ui::kInk);
    auto& pulse = badge.AddComponent<TweenAnimation>();
    pulse.kind = TweenAnimation::Kind::Scale;
    pulse.to = glm::vec3(1.08f);
    pulse.duration = 0.45f;
    pulse.ease = Ease::InOutSine;
    Entity& info = ui::Box(scene, panel, "Info", {0.5f, 0.22f}, {0, 0}, {780, 150});
    ui::AddLabel(info, texts::kDoubleBulletsInfo, 50, ui::kWhite);

    // Both buttons are children of the full-screen layer, not of the panel, so their anchors 0.3
    // and 0.2 are fractions of the screen's height and moving the panel does not move them.
    ui::MakeButton(scene, panelRoot, "WatchButton", texts::kWatchVideo, {0.5f, 0.3f}, {0, 0}, {620, 170},
                   ui::kGreen, [controller] { controller->OnClick_DoubleBullets_RvButton(); });
    TextButton(scene, panelRoot, "NoThanksButton", texts::kNoThanks, {0.5f, 0.2f}, {520, 110},
               [controller] { controller->OnClick_DoubleBullet_NoThanksButton(); });
    offers.doubleBulletRvPanel = panelRoot;
    // Back closes the offer as its no-thanks does; only then does it ask about leaving the level.
    panelRoot.AddComponent<BackHandler>().onBack = [controller] {
        controller->OnClick_DoubleBullet_NoThanksButton();
    };

    // A short banner once the reward has come: it pops, then fades away.
    Entity& done = ui::Box(scene, canvas, "RewardComplter", {0.5f, 0.8f}, {0, 0}, {900, 150});
    Label& doneText = ui::AddLabel(done, texts::kBulletsDoubled, 96, ui::kGold);
    doneText.outline = true;
    auto& pop = done.AddComponent<TweenAnimation>();
    pop.kind = TweenAnimation::Kind::Scale;
    pop.to = glm::vec3(1.2f);
    pop.duration = 0.15f;
    pop.loops = 2;
    pop.ease = Ease::OutQuad;
    // A second tween on the same entity, held back by its delay so that it does not run into the
    // pop. The pop takes 2 × 0.15 = 0.3 s, and the fade runs from 1.2 s to 1.8 s.
    auto& fade = done.AddComponent<TweenAnimation>();
    fade.kind = TweenAnimation::Kind::Fade;
    fade.to = glm::vec3(0.0f);
    fade.delay = 1.2f;
    fade.duration = 0.6f;
    fade.loops = 1;
    // Hidden only after both tweens are set up, and shown by the controller through
    // `RewardComplter`.
    done.SetActive(false);
    offers.RewardComplter = done;
}

void BuildCoinMultiplier(Scene& scene, Entity& win, PowerUpController& offers, GameController& game) {
    PowerUpController* controller = &offers;
    GameController* flow = &game;
    Entity* panel = win.Find("Panel");
    // Without a child named "Panel" the win canvas itself takes the parts, and their anchors then
    // refer to the whole screen.
    Entity& host = panel ? *panel : win;

    auto& view = win.AddComponent<WinView>();
    offers.levelCompleteView = view;

    Entity& total = ui::Box(scene, host, "TotalMoney", {0.5f, 0.6f}, {0, 0}, {420, 100});
    Entity& coin = ui::Box(scene, total, "Coin", {0.0f, 0.5f}, {90, 0}, {80, 80});
    ui::AddImage(coin, ui::kGold, Image::Shape::Circle);
    Entity& totalText = ui::Box(scene, total, "Text", {0.0f, 0.5f}, {290, 0}, {300, 100});
    view.totalMoneyEarnedUiText = ui::AddLabel(totalText, "0", 76, ui::kWhite, TextAlign::Left);

    Entity& prompt = ui::Box(scene, host, "CoinMultipliedText", {0.5f, 0.43f}, {0, 0}, {800, 90});
    offers.coinMultipliedText = ui::AddLabel(prompt, texts::kStopTheArrow, 50, ui::kWhite);

    // The bar: five zones of 98 pixels across the arrow's run from -245 to +245.
    Entity& bar = ui::Box(scene, host, "MultiplierScaleBar", {0.5f, 0.22f}, {0, 0},
                          {2.0f * PowerUpController::kBarHalfWidth, 92});
    ui::AddImage(bar, {0.05f, 0.06f, 0.1f, 0.6f}, Image::Shape::Rounded, 20);
    // No call here starts the ticking: it begins when the bar becomes active and loops, so it goes
    // with the arrow's sweep.
    auto& tick = bar.AddComponent<SoundPlayer>();
    tick.clip = SoundClip("click");
    tick.loop = true;
    tick.volume = 0.25f;
    tick.pitch = 1.8f;
    tick.playOnActivate = true;
    // These amounts are only painted on the zones. The controller is not given the array, so what
    // it pays for each zone has to be kept equal to this by hand.
    const int coins[5] = {200, 300, 500, 300, 200};
    const glm::vec4 colors[5] = {kZone200, kZone300, kZone500, kZone300, kZone200};
    for (int i = 0; i < 5; ++i) {
        // The centres fall at -196, -98, 0, 98 and 196. A width of 94 in a step of 98 leaves 4
        // between neighbours.
        Entity& zone = ui::Box(scene, bar, "Zone" + std::to_string(i), {0.5f, 0.5f},
                               {static_cast<float>(i - 2) * 98.0f, 0}, {94, 80});
        ui::AddImage(zone, colors[i], Image::Shape::Rounded, 14).raycastTarget = false;
        Entity& value = ui::Fill(scene, zone, "Text");
        ui::AddLabel(value, std::to_string(coins[i]), 38, ui::kInk);
    }
    Entity& arrow =
        ui::Box(scene, bar, "Arrow", {0.5f, 0.5f}, {-PowerUpController::kBarHalfWidth, 0}, {14, 130});
    ui::AddImage(arrow, ui::kWhite, Image::Shape::Rounded, 7).raycastTarget = false;
    Entity& arrowHead = ui::Box(scene, arrow, "Head", {0.5f, 1.0f}, {0, 6}, {44, 44});
    ui::AddImage(arrowHead, ui::kWhite, Image::Shape::Circle).raycastTarget = false;
    // The arrow starts at the left end and moves to the right one. Linear easing gives each zone
    // of 98 an equal share of the 0.9 s, which is 0.18 s; another easing would make some zones
    // easier to hit.
    auto& sweep = arrow.AddComponent<TweenAnimation>();
    sweep.kind = TweenAnimation::Kind::LocalMoveX;
    sweep.to = {PowerUpController::kBarHalfWidth, 0.0f, 0.0f};
    sweep.duration = 0.9f;
    sweep.ease = Ease::Linear;
    offers.coinMultiplierArrow = arrow.GetComponent<RectTransform>();
    offers.multiplierScaleBar = bar;

    // Shares the bar's anchor, so the two would overlap if shown together. It starts hidden and
    // empty.
    Entity& info = ui::Box(scene, host, "CoinRewardInfoText", {0.5f, 0.22f}, {0, 0}, {820, 120});
    Label& infoText = ui::AddLabel(info, "", 60, ui::kGold);
    infoText.outline = true;
    info.SetActive(false);
    offers.coinRewardInfoText = infoText;

    // Placed on the win canvas rather than on `host`, so 0.22 is measured up the whole screen and
    // not up the panel.
    Button& claim =
        ui::MakeButton(scene, win, "ClaimButton", texts::kWatchVideoForCoins, {0.5f, 0.22f}, {0, 0},
                       {660, 170}, ui::kGreen, [controller] { controller->OnClick_ClaimCoinButton(); });
    offers.moneyClaimButton = claim.GetEntity();

    // The win view reveals the button itself 3 s on; the offer hides the row holding it once the
    // coins are granted, so a late reveal cannot bring it back.
    Entity& noThanksRow = ui::Fill(scene, win, "NoThanks");
    Button& noThanks = TextButton(scene, noThanksRow, "NoThanksButton", texts::kNoThanks, {0.5f, 0.12f},
                                  {520, 110}, [flow] { flow->On_NextButtonClicked(); });
    noThanks.GetEntity().SetActive(false);
    offers.noThanksTextButton = noThanksRow;
    view.noThanksButton = noThanks.GetEntity();

    // The screen's own next button waits until the coins are granted.
    if (Entity* next = win.Find("Button")) {
        // If the win screen has no child of this name, `nextLevelButton` is simply left unset.
        next->SetActive(false);
        offers.nextLevelButton = *next;
    }
}

}  // namespace

// When the HUD has no reward canvas, a plain entity is created to carry the controller, so the
// returned reference is valid either way. Without a win canvas the multiplier's fields in the
// controller stay unset.
PowerUpController& BuildRewardOffers(Scene& scene, UIController& hud, GameController& game) {
    Entity* canvas = hud.powerUpCanvas.Get();
    Entity& host = canvas ? *canvas : scene.CreateEntity("PowerUpCanvas");
    auto& offers = host.AddComponent<PowerUpController>();
    BuildDoubleBulletsOffer(scene, host, offers);
    if (Entity* win = hud.winCanvas.Get()) BuildCoinMultiplier(scene, *win, offers, game);
    return offers;
}

}  // namespace salvo
