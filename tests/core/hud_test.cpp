// The level HUD: canvases by state, the delayed end screens, money, the mission label and the
// coin burst.
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/core/level_fixture.h"

namespace salvo::testing {
namespace {

// Opens real level scenes and checks how the HUD answers state changes, stored prefs and its own
// timed routines. A test opens a level, whose first frame lets the HUD read the stored keys, then
// drives it through MainController::SetActionType or by calling HUD methods directly. Time moves
// through RunFor and Frame at 60 ticks a second, so a delay can be checked just before and just
// after it ends. The engine and its key store last for one test, so loops over cases clear or
// restore what the previous row left behind.
class HudTest : public LevelTest {
  protected:
    // Opens a level and gives its HUD the optional sniper panel (hidden) and shooting canvas
    // (shown, so that hiding it on Gameplay can be seen).
    void OpenWithOptionalCanvases() {
        OpenLevel();
        Entity& canvas = Must(engine, "Canvas");
        // The HUD reaches these entities through its fields, but Flags finds them by path, so
        // their names and parent must match the strings there.
        Entity& sniper = engine.ActiveScene().CreateEntity("SniperPanel", &canvas);
        sniper.SetActive(false);
        Entity& fps = engine.ActiveScene().CreateEntity("FpsCanvas", &canvas);
        Hud().sniperPanel = sniper;
        Hud().fpsShootingCanvas = fps;
    }
    // Gives one digit for each path below, in that order: "1000100" means the HUD and the gun
    // evolution canvas are shown and the other five hidden. Must aborts the whole test program on
    // a missing path, so the two optional canvases have to be added before this is called.
    std::string Flags() {
        std::string flags;
        for (const char* path :
             {"Canvas/HUD", "Canvas/GameStartTutorial", "Canvas/SniperPanel", "Canvas/FpsCanvas",
              "Canvas/GunEvolutionCanvas", "Canvas/WinCanvas", "Canvas/FailCanvas"})
            flags += Active(engine, path) ? '1' : '0';
        return flags;
    }
};

TEST_F(HudTest, CanvasesFollowTheStatesOfALevel) {
    OpenWithOptionalCanvases();
    //                                     HUD tutorial sniper fps evolution win fail
    EXPECT_EQ(Flags(), "1101000");
    EXPECT_TRUE(Active(engine, "Canvas/PowerUpCanvas"));
    struct Step {
        GameState state;
        const char* flags;
    };
    // The rows run one after another in the same scene, so each starts from the canvases the row
    // before left. Gameplay appears twice for that reason: it must also bring the HUD back and
    // hide the shooting canvas after Shooting. Levelwin repeats the flags of FinishReached because
    // the win canvas waits for its delay.
    const Step steps[] = {
        {GameState::Create, "1101000"},           {GameState::Gameplay, "1000000"},
        {GameState::BulletCollection, "0010000"}, {GameState::Shooting, "0001000"},
        {GameState::Gameplay, "1000000"},         {GameState::FinishReached, "1000100"},
        {GameState::Levelwin, "1000100"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(GameStateName(s.state));
        Main().SetActionType(s.state);
        EXPECT_EQ(Flags(), s.flags);
    }
}

TEST_F(HudTest, EndScreensComeAfterOneAndAHalfSecondsOfRealTimeWithAnInterstitial) {
    for (auto [state, screen, placement] :
         {std::tuple{GameState::Levelwin, "Canvas/WinCanvas", "level win"},
          std::tuple{GameState::Levelfail, "Canvas/FailCanvas", "level fail"}}) {
        SCOPED_TRACE(screen);
        OpenLevel();
        engine.GetTime().timeScale = 0.0f;  // a paused game still gets its end screen
        // Counted after OpenLevel, because the first frame of a level already asks for an
        // interstitial.
        size_t before = Interstitials(engine);
        Main().SetActionType(state);
        // This stops about 3 ticks short of the 90 that 1.5 s last; the 0.1 s further down then
        // carries the clock past the end.
        RunFor(engine, 1.45);
        EXPECT_FALSE(Active(engine, screen));
        EXPECT_EQ(Interstitials(engine), before);
        RunFor(engine, 0.1);
        EXPECT_TRUE(Active(engine, screen));
        EXPECT_EQ(Interstitials(engine), before + 1);
        EXPECT_EQ(engine.Ads().Calls().back().args, std::vector<std::string>{placement});
        engine.GetTime().timeScale = 1.0f;
    }
}

TEST_F(HudTest, WithoutOptionalCanvasesTheHudStaysOnBulletCollection) {
    OpenLevel();
    // With no sniper panel to show, BulletCollection must leave the HUD up, while Shooting hides
    // it even without a shooting canvas.
    Hud().sniperPanel = nullptr;
    Hud().fpsShootingCanvas = nullptr;
    Main().SetActionType(GameState::Gameplay);
    Main().SetActionType(GameState::BulletCollection);
    EXPECT_TRUE(Active(engine, "Canvas/HUD"));
    Main().SetActionType(GameState::Shooting);
    EXPECT_FALSE(Active(engine, "Canvas/HUD"));
    Main().SetActionType(GameState::Gameplay);
    EXPECT_TRUE(Active(engine, "Canvas/HUD"));
}

TEST_F(HudTest, FirstFrameShowsStoredMoneyAndMissionAndAsksForAnInterstitial) {
    struct Case {
        std::optional<int> money, level;
        const char* moneyText;
        const char* missionText;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "0", "任务 1"},
        {500, 7, "500", "任务 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missionText);
        // The store outlives the reopened scene, so both keys are removed first; an empty optional
        // then really means a missing key, shown as 0 money and mission 1.
        Prefs().DeleteKey("TotalMoney");
        Prefs().DeleteKey("level");
        if (c.money) Prefs().SetInt("TotalMoney", *c.money);
        if (c.level) Prefs().SetInt("level", *c.level);
        size_t before = Interstitials(engine);
        OpenLevel();
        EXPECT_EQ(Hud().moneyCountText->Text(), c.moneyText);
        EXPECT_EQ(Hud().missionText->Text(), c.missionText);
        EXPECT_EQ(Interstitials(engine), before + 1);
    }
}

TEST_F(HudTest, MoneyPickupAddsToTheStoredValueAndSaturates) {
    struct Case {
        std::optional<int> stored;
        int add;
        int result;
    };
    const Case cases[] = {
        {std::nullopt, 2, 2},
        {500, 2, 502},
        {INT_MAX - 1, 2, INT_MAX},
        {INT_MAX, 2, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Prefs().DeleteKey("TotalMoney");
        if (c.stored) Prefs().SetInt("TotalMoney", *c.stored);
        OpenLevel();
        Hud().UpdateMoneyCount(c.add);
        EXPECT_EQ(Hud()._totalMoney, c.result);
        EXPECT_EQ(Hud().moneyCountText->Text(), std::to_string(c.result));
        // The default of -1 tells a key that was not written from any expected result.
        EXPECT_EQ(Prefs().GetInt("TotalMoney", -1), c.result);
    }
}

TEST_F(HudTest, MoneyPickupKeepsCoinsStoredMeanwhileByOthers) {
    Prefs().SetInt("TotalMoney", 500);
    OpenLevel();
    Prefs().SetInt("TotalMoney", 800);  // a claimed reward, stored by its own routine
    // The sum must start from the stored 800. Adding to the 500 the HUD read at its first frame
    // would give 502 and lose the reward.
    Hud().UpdateMoneyCount(2);
    EXPECT_EQ(Hud().moneyCountText->Text(), "802");
    EXPECT_EQ(Prefs().GetInt("TotalMoney"), 802);
}

TEST_F(HudTest, CoinBurstFliesEachCoinAndHidesItWhenItsOwnFlightEnds) {
    OpenLevel();
    UIController& hud = Hud();
    const auto& coins = hud.moneyParticlesRect;
    ASSERT_EQ(coins.size(), 10u);
    std::vector<glm::vec3> own;
    // Saved before the burst starts, since the burst moves the coins to the centre at once.
    for (const auto& coin : coins) own.push_back(coin->LocalPosition());
    const glm::vec3 icon = hud.moneyCountIcon->Position();
    const glm::vec3 center = hud.centerParticleRect->LocalPosition();

    const int64_t t0 = engine.GetTime().gameTicks;
    hud.StartRoutine(hud.PlayCoinCollectionFx());
    // No frame has run yet: StartRoutine carries the routine to its first wait, so the coins are
    // already shown and centred.
    EXPECT_TRUE(hud.moneyFxParent->ActiveSelf());
    for (const auto& coin : coins) {
        EXPECT_TRUE(coin->ActiveSelf());
        EXPECT_EQ(coin->LocalPosition(), center);
    }
    // By 0.6 s the coins have spread to their own places, and the first flight to the icon is
    // still 0.25 s away.
    RunFor(engine, 0.6);
    for (size_t i = 0; i < coins.size(); ++i) {
        EXPECT_NEAR(coins[i]->LocalPosition().x, own[i].x, 1e-3) << i;
        EXPECT_NEAR(coins[i]->LocalPosition().y, own[i].y, 1e-3) << i;
    }

    std::vector<int64_t> hidden(coins.size(), -1);
    // 120 ticks are enough for the last coin: number 9 is hidden at 51 + 18 + 24 = 93.
    while (engine.GetTime().gameTicks < t0 + 120) {
        engine.Frame();
        for (size_t i = 0; i < coins.size(); ++i)
            if (hidden[i] < 0 && !coins[i]->ActiveSelf()) hidden[i] = engine.GetTime().gameTicks - t0;
    }
    for (size_t i = 0; i < coins.size(); ++i) {
        SCOPED_TRACE(i);
        // Flight i is made 0.85 s + i × 0.02 s in (51 ticks, then two a coin: a wait ends on a tick),
        // starts at the next tick and lasts 0.4 s (24 ticks).
        EXPECT_EQ(hidden[i], 51 + 2 * static_cast<int64_t>(i) + 24);
        // World positions are compared here, because the icon need not share the coins' parent;
        // the spread above uses local ones.
        EXPECT_NEAR(coins[i]->Position().x, icon.x, 1e-3);
        EXPECT_NEAR(coins[i]->Position().y, icon.y, 1e-3);
    }
    EXPECT_TRUE(hud.moneyFxParent->ActiveSelf());
    EXPECT_EQ(hud._totalMoney, 0) << "the burst shows coins, it does not count them";
}

TEST_F(HudTest, ASecondBurstStillSpreadsTheCoinsToTheirOwnPlaces) {
    OpenLevel();
    UIController& hud = Hud();
    std::vector<glm::vec3> own;
    // Read once, before both bursts. After the first, the coins lie at the icon, so a burst that
    // took its targets from their current positions would spread them to the wrong places.
    for (const auto& coin : hud.moneyParticlesRect) own.push_back(coin->LocalPosition());
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE(burst);
        hud.StartRoutine(hud.PlayCoinCollectionFx());
        RunFor(engine, 0.6);
        for (size_t i = 0; i < own.size(); ++i) {
            EXPECT_NEAR(hud.moneyParticlesRect[i]->LocalPosition().x, own[i].x, 1e-3) << i;
            EXPECT_NEAR(hud.moneyParticlesRect[i]->LocalPosition().y, own[i].y, 1e-3) << i;
        }
        // Together with the 0.6 s above this makes 96 ticks, past the 93 at which the last coin
        // lands, so the bursts do not overlap.
        RunFor(engine, 1.0);
    }
}

// Run under the address sanitizer: nothing queued by the old scene may reach it once unloaded.
TEST_F(HudTest, RetryDuringTheEndScreenDelayLeavesTheUnloadedSceneAlone) {
    OpenLevel();
    Hud().StartRoutine(Hud().PlayCoinCollectionFx());
    // At tick 60 the flights of coins 0 to 4 have been made (ticks 51 to 59), and the earliest
    // ends at tick 75.
    RunFor(engine, 1.0);  // coins in flight, with completion callbacks pending
    Main().SetActionType(GameState::Levelwin);
    RunFor(engine, 0.5);
    GameController::instance->On_RetryButtonClicked();
    // About 1 s of the end screen delay was left at the retry, so 2 s would expose a win screen or
    // an interstitial coming from the old scene.
    RunFor(engine, 2.0);
    EXPECT_EQ(engine.ActiveScene().BuildIndex(), kFirstLevelScene);
    EXPECT_FALSE(Active(engine, "Canvas/WinCanvas"));
    EXPECT_EQ(Interstitials(engine), 2u) << "one for each first frame, none from the old delay";
    EXPECT_EQ(Main().GameState(), GameState::None);
}

}  // namespace
}  // namespace salvo::testing
