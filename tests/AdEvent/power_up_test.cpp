// The rewarded offers: double bullets before the level starts, the coin multiplier on the win
// screen. A small level frame built in code: state machine, flow, sounds, a four-row army with its
// pool, the HUD's canvases and the offers' screens as the level builds them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "AdEvent/auto_event.h"
#include "AdEvent/power_up_controller.h"
#include "AdEvent/win_view.h"
#include "army/bullets_controller.h"
#include "core/game_controller.h"
#include "core/main_controller.h"
#include "core/sound_clips.h"
#include "core/sounds_controller.h"
#include "core/ui_controller.h"
#include "gun/bullet_pool.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/scripted_ads.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/vibration.h"
#include "scenes/reward_offers.h"
#include "scenes/ui_builders.h"

namespace salvo {
namespace {

constexpr double kStep = Engine::kTick;
constexpr int kRows = 4;

class OfferTest : public ::testing::Test {
  protected:
    OfferTest() {
        engine.GetTemplates().Register("TestRow",
                                       [](Scene& s) -> Entity& { return s.CreateEntity("BulletRow"); });
        Scene& scene = engine.ActiveScene();
        {
            Engine::BuildScope scope(engine);
            Entity& manager = scene.CreateEntity("GameManager");
            manager.AddComponent<MainController>();
            auto& game = manager.AddComponent<GameController>();

            Entity& sounds = scene.CreateEntity("Sounds");
            sounds.AddComponent<SoundPlayer>();
            sounds.AddComponent<SoundsController>().click = SoundClip("click");

            Entity& army = scene.CreateEntity("Army");
            army_ = &army.AddComponent<BulletsController>();
            army_->bulletRowPrefab = "TestRow";
            army_->l = kRows;
            scene.CreateEntity("Head", &army);
            for (int i = 0; i < kRows; ++i) scene.CreateEntity("Bullet" + std::to_string(i), &army);
            auto& pool = scene.CreateEntity("Pool").AddComponent<BulletPool>();
            pool.bulletPrefabs = {"TestRow"};
            pool.poolSize = kRows;

            Entity& canvas = ui::MakeCanvas(scene, "Canvas");
            auto& hud = canvas.AddComponent<UIController>();
            Entity& powerUp = ui::Fill(scene, canvas, "PowerUpCanvas");
            powerUp.SetActive(false);
            hud.powerUpCanvas = powerUp;
            Entity& win = ui::Fill(scene, canvas, "WinCanvas");
            ui::Box(scene, win, "Panel", {0.5f, 0.55f}, {0, 0}, {880, 700});
            ui::MakeButton(scene, win, "Button", "下一关", {0.5f, 0.22f}, {0, 0}, {560, 170}, ui::kGreen,
                           nullptr);
            win.SetActive(false);
            hud.winCanvas = win;
            Entity& fx = ui::Fill(scene, canvas, "MoneyFx");
            fx.SetActive(false);
            hud.moneyFxParent = fx;

            offers = &BuildRewardOffers(scene, hud, game);
        }
        engine.Frame();
    }

    void Answer(ScriptedAdService::Answer answer) {
        static_cast<ScriptedAdService&>(engine.Ads()).SetAnswer(answer);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
    // Ticks until `seconds` of game time have passed since the game tick `from`.
    void RunUntil(int64_t from, double seconds) {
        while (engine.GetTime().gameTicks < from + engine.TicksFor(seconds)) engine.Frame();
    }
    Entity& At(const std::string& path) {
        Entity* e = engine.Find(path);
        if (!e) {
            ADD_FAILURE() << "no entity " << path;
            std::abort();
        }
        return *e;
    }
    void Click(const std::string& path) { At(path).GetComponent<Button>()->Click(); }
    bool Shown(const std::string& path) { return At(path).ActiveInHierarchy(); }
    GameState State() { return MainController::instance->GameState(); }
    int Rows() { return army_->l; }
    size_t RewardedVideos() { return engine.Ads().Calls().Count("rewarded video"); }
    int Played(const std::string& clip) {
        int n = 0;
        for (const auto& p : static_cast<NullAudio&>(engine.Audio()).History()) n += p.clip == clip;
        return n;
    }

    // The win screen opens with the arrow stopped at `x` for the claim.
    void OpenWinScreenAt(float x) {
        At("Canvas/WinCanvas").SetActive(true);
        Frames(1);
        offers->coinMultiplierArrow->SetAnchoredPosition({x, 0.0f});
    }

    Engine engine;
    PowerUpController* offers = nullptr;
    BulletsController* army_ = nullptr;
};

const std::string kPanel = "Canvas/PowerUpCanvas/DoubleBulletRvPanel";
const std::string kBanner = "Canvas/PowerUpCanvas/RewardComplter";

// ---- double bullets ----

struct AnswerCase {
    const char* name;
    const char* button;
    ScriptedAdService::Answer answer;
    GameState state;
    int rows;
    bool panel, banner;
    size_t videos;
    int clicks;
    size_t vibrations;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class OfferAnswer : public OfferTest, public ::testing::WithParamInterface<AnswerCase> {};

// Decline, watch to the end, or close the video early.
TEST_P(OfferAnswer, MovesTheLevelOnOnlyWhenAnswered) {
    const AnswerCase& c = GetParam();
    Answer(c.answer);
    EXPECT_TRUE(Shown(kPanel)) << "the offer is open when the level starts";
    Click(kPanel + "/" + c.button);
    Frames(2);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(army_->_bulletRowsList.size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(Shown(kPanel), c.panel);
    EXPECT_EQ(Shown(kBanner), c.banner);
    EXPECT_EQ(RewardedVideos(), c.videos);
    EXPECT_EQ(Played("click"), c.clicks);
    ASSERT_EQ(engine.GetVibration().Pulses().size(), c.vibrations);
    if (c.vibrations) {
        EXPECT_EQ(engine.GetVibration().Pulses()[0].milliseconds, 27);
    }
    if (c.videos) {
        EXPECT_EQ(engine.Ads().Calls().back().args,
                  std::vector<std::string>{offers->doubleBullets->EventId()});
    }
}

using A = ScriptedAdService::Answer;
INSTANTIATE_TEST_SUITE_P(Answers, OfferAnswer,
                         ::testing::Values(AnswerCase{"decline", "NoThanksButton", A::Reward,
                                                      GameState::Create, kRows, false, false, 0, 1, 1},
                                           AnswerCase{"watch", "WatchButton", A::Reward, GameState::Create,
                                                      2 * kRows, false, true, 1, 0, 0},
                                           AnswerCase{"closed", "WatchButton", A::Close, GameState::None,
                                                      kRows, true, false, 1, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// A second report of the reward, a second video, or a direct call: the army doubles once.
TEST_F(OfferTest, DoubleBulletsActsOncePerScene) {
    Answer(A::Reward);
    Click(kPanel + "/WatchButton");
    Frames(1);
    ASSERT_EQ(Rows(), 2 * kRows);
    engine.Ads().Rewards().Report(offers->doubleBullets->EventId());
    Click(kPanel + "/WatchButton");
    Frames(2);
    offers->DoubleBullets();
    EXPECT_EQ(Rows(), 2 * kRows);
    EXPECT_EQ(State(), GameState::Create);
}

// The reward grows the army only before the level starts; it moves None on to Create.
TEST_F(OfferTest, DoubleBulletsActsOnlyBeforeTheLevelStarts) {
    struct Case {
        GameState before;
        bool acts;
        GameState after;
    };
    const Case cases[] = {
        {GameState::Gameplay, false, GameState::Gameplay},
        {GameState::Levelfail, false, GameState::Levelfail},
        {GameState::FinishReached, false, GameState::FinishReached},
        {GameState::Create, true, GameState::Create},
        {GameState::None, true, GameState::Create},
    };
    // Every refused case comes first: the one that acts ends the offer for the scene.
    for (const Case& c : cases) {
        SCOPED_TRACE(GameStateName(c.before));
        MainController::instance->SetActionType(c.before);
        offers->DoubleBullets();
        EXPECT_EQ(Rows(), c.acts ? 2 * kRows : kRows);
        EXPECT_EQ(Shown(kBanner), c.acts);
        EXPECT_EQ(State(), c.after);
        if (c.acts) break;
    }
}

// Each activation makes two new events; deactivation unsubscribes them, so a late report for an
// earlier activation's id reaches nothing.
TEST_F(OfferTest, RewardEventsBelongToOneActivation) {
    Entity& canvas = At("Canvas/PowerUpCanvas");
    const std::string oldBullets = offers->doubleBullets->EventId();
    const std::string oldCoins = offers->claimCoin->EventId();
    EXPECT_NE(oldBullets, oldCoins);
    EXPECT_TRUE(engine.Ads().Rewards().IsSubscribed(oldBullets));
    canvas.SetActive(false);
    EXPECT_FALSE(engine.Ads().Rewards().IsSubscribed(oldBullets));
    EXPECT_FALSE(engine.Ads().Rewards().IsSubscribed(oldCoins));
    canvas.SetActive(true);
    EXPECT_NE(offers->doubleBullets->EventId(), oldBullets);
    EXPECT_TRUE(engine.Ads().Rewards().IsSubscribed(offers->doubleBullets->EventId()));
    engine.Ads().Rewards().Report(oldBullets);
    Frames(1);
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(State(), GameState::None);
}

// ---- coin multiplier ----

// Five zones along the bar; a point on a border belongs to the zone nearer the middle, so
// t = 0.2 (x = -147) gives 300.
TEST(CoinMultiplier, TheArrowsPositionSelectsTheCoins) {
    struct Case {
        float x;
        int coins;
    };
    const Case cases[] = {
        {-400, 200}, {-245, 200}, {-148, 200}, {-147, 300}, {-100, 300}, {-50, 300}, {-49, 500}, {0, 500},
        {49, 500},   {50, 300},   {100, 300},  {147, 300},  {148, 200},  {245, 200}, {246, 200}, {400, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(PowerUpController::CoinsForArrow(c.x), c.coins) << "x = " << c.x;
}

TEST(CoinMultiplier, UpdateCoinClaimValueHoldsAndTruncates) {
    struct Case {
        float val;
        int coins;
    };
    const Case cases[] = {
        {3.0f, 300},
        {2.999f, 299},
        {-1.505f, -150},
        {1e30f, std::numeric_limits<int>::max()},
        {-1e30f, std::numeric_limits<int>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
        {std::nanf(""), 0},
    };
    Engine engine;
    Entity& e = engine.ActiveScene().CreateEntity("Offers");
    auto& offers = e.AddComponent<PowerUpController>();
    for (const Case& c : cases) {
        offers.UpdateCoinClaimValue(c.val);
        EXPECT_EQ(offers._claimedCoins, c.coins) << "val = " << c.val;
    }
}

const std::string kWin = "Canvas/WinCanvas";

// The claim stops the arrow where it is and pays what it shows there; the coins are stored as soon
// as the reward arrives, the screen changes 1.3 s later and the next level follows 2 s after that.
TEST_F(OfferTest, AClaimStoresTheCoinsAtOnceAndMovesOn) {
    Answer(A::Reward);
    OpenWinScreenAt(-147.0f);
    EXPECT_FALSE(engine.Prefs().HasKey("TotalMoney"));
    SoundPlayer* tick = At(kWin + "/Panel/MultiplierScaleBar").GetComponent<SoundPlayer>();
    EXPECT_TRUE(tick->IsPlaying());
    Click(kWin + "/ClaimButton");
    EXPECT_EQ(offers->_claimedCoins, 300);
    EXPECT_EQ(offers->rewardType, PowerUpController::RewardType::Money);
    EXPECT_FALSE(tick->IsActiveAndEnabled());
    Frames(1);
    const int64_t rewardAt = engine.GetTime().gameTicks;
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", -1), 310) << "the default of 10 plus the claim";
    EXPECT_TRUE(Shown("Canvas/MoneyFx")) << "the coin burst runs";
    EXPECT_FLOAT_EQ(offers->coinMultiplierArrow->AnchoredPosition().x, -147.0f)
        << "the arrow stays where it stopped";

    RunUntil(rewardAt, 1.28);
    EXPECT_TRUE(Shown(kWin + "/ClaimButton"));
    EXPECT_FALSE(Shown(kWin + "/Panel/CoinRewardInfoText"));
    RunUntil(rewardAt, 1.32);
    EXPECT_FALSE(Shown(kWin + "/ClaimButton"));
    EXPECT_TRUE(Shown(kWin + "/Button"));
    EXPECT_FALSE(Shown(kWin + "/NoThanks/NoThanksButton"));
    EXPECT_FALSE(Shown(kWin + "/Panel/MultiplierScaleBar"));
    ASSERT_TRUE(Shown(kWin + "/Panel/CoinRewardInfoText"));
    EXPECT_EQ(offers->coinRewardInfoText->Text(), "太棒了，你获得 300 金钱 !!");

    RunUntil(rewardAt, 3.28);
    EXPECT_FALSE(engine.Prefs().HasKey("level"));
    EXPECT_FALSE(Shown(kWin + "/NoThanks/NoThanksButton")) << "revealed 3 s on, but its row stays hidden";
    RunUntil(rewardAt, 3.32);
    EXPECT_EQ(engine.Prefs().GetInt("level", 0), 3) << "the next level was asked for";
    EXPECT_FLOAT_EQ(offers->coinMultiplierArrow->AnchoredPosition().x, -147.0f);
}

// The stored total gains the claim once per win screen, saturating at the 32-bit limit.
TEST_F(OfferTest, TheClaimIsAddedOnceAndSaturates) {
    struct Case {
        std::optional<int> stored;
        float x;
        int total;
    };
    const Case cases[] = {
        {std::nullopt, -100.0f, 310},
        {1000, 0.0f, 1500},
        {INT_MAX - 100, 0.0f, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        if (c.stored)
            engine.Prefs().SetInt("TotalMoney", *c.stored);
        else
            engine.Prefs().DeleteKey("TotalMoney");
        // A fresh offer for each case: the claim acts once per scene.
        Entity& host = engine.ActiveScene().CreateEntity("Offers");
        auto& fresh = host.AddComponent<PowerUpController>();
        fresh.coinMultiplierArrow = offers->coinMultiplierArrow;
        fresh.coinMultiplierArrow->SetAnchoredPosition({c.x, 0.0f});
        Answer(A::Reward);
        fresh.OnClick_ClaimCoinButton();
        Frames(1);
        EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", -1), c.total);
        engine.Ads().Rewards().Report(fresh.claimCoin->EventId());
        fresh.OnClick_ClaimCoinButton();
        Frames(2);
        fresh.GetCoin();
        EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", -1), c.total);
        host.SetActive(false);
    }
}

// A video closed early pays nothing: the arrow stays paused, the bar silent, and the claim can be
// pressed again, which asks for the same event again.
TEST_F(OfferTest, AClaimWithTheVideoClosedPaysNothing) {
    Answer(A::Close);
    OpenWinScreenAt(30.0f);
    Click(kWin + "/ClaimButton");
    Frames(30);
    EXPECT_FALSE(engine.Prefs().HasKey("TotalMoney"));
    EXPECT_FLOAT_EQ(offers->coinMultiplierArrow->AnchoredPosition().x, 30.0f);
    EXPECT_FALSE(At(kWin + "/Panel/MultiplierScaleBar").GetComponent<SoundPlayer>()->IsActiveAndEnabled());
    EXPECT_TRUE(Shown(kWin + "/ClaimButton"));
    Click(kWin + "/ClaimButton");
    ASSERT_EQ(RewardedVideos(), 2u);
    EXPECT_EQ(engine.Ads().Calls().back().args, std::vector<std::string>{offers->claimCoin->EventId()});
}

// The win screen shows the total as stored when it opens and reveals its no-thanks button 3 s on.
TEST_F(OfferTest, TheWinViewShowsTheTotalAndTheNoThanksButtonLater) {
    engine.Prefs().SetInt("TotalMoney", 42);
    At(kWin).SetActive(true);
    const int64_t openedAt = engine.GetTime().gameTicks;
    EXPECT_EQ(At(kWin).GetComponent<WinView>()->totalMoneyEarnedUiText->Text(), "42");
    EXPECT_FALSE(Shown(kWin + "/NoThanks/NoThanksButton"));
    RunUntil(openedAt, 2.95);
    EXPECT_FALSE(Shown(kWin + "/NoThanks/NoThanksButton"));
    RunUntil(openedAt, 3.05);
    EXPECT_TRUE(Shown(kWin + "/NoThanks/NoThanksButton"));
}

}  // namespace
}  // namespace salvo
