// Level 2 played by the bot past the finish line: the years, the gun among the gates, the pillar
// that stops it, the win screen and the coin multiplier, and on to the next level.
#include <gtest/gtest.h>

#include <string>

#include "AdEvent/power_up_controller.h"
#include "app/session.h"
#include "core/main_controller.h"
#include "gun/evolution_controller.h"
#include "gun/gun_auto_shooter.h"
#include "gun/gun_movement.h"
#include "gun/pillar_element.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "scenes/level_data.h"

namespace salvo {
namespace {

constexpr double kFrame = Engine::kTick;

Options BotOptions(const char* mode, const char* ads) {
    Options o;
    o.prefsPath = ":memory:";
    o.scene = "2";
    o.autoplay = mode;
    o.ads = ads;
    return o;
}

bool Logged(Engine& engine, const std::string& part) {
    for (const std::string& line : engine.GetLog().Lines())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(GunRun, TheBotFliesTheGunFromTheFinishToTheWin) {
    Session session(BotOptions("decline", "close"));
    Engine& engine = session.GetEngine();
    engine.LoadSceneNow(session.FirstScene());
    bool yearsCounted = false;
    while (engine.GetTime().time < 120.0 && MainController::instance->GameState() != GameState::Levelwin) {
        engine.Frame();
        EvolutionController* evolution = EvolutionController::instance;
        yearsCounted = yearsCounted || (evolution && evolution->CurrentYear() == evolution->targetYear);
        ASSERT_NE(MainController::instance->GameState(), GameState::Levelfail);
    }
    ASSERT_EQ(MainController::instance->GameState(), GameState::Levelwin);
    EXPECT_TRUE(yearsCounted);

    GunMovement* gun = engine.FindComponent<GunMovement>();
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->Stopped());
    // The bot took the year gates: the gun shows a year past the level's target.
    int target = EvolutionController::instance->targetYear;
    int shown = std::stoi(gun->GetComponent<GunAutoShooter>()->yearIndicatorText->Text());
    EXPECT_GT(shown, target);
    EXPECT_EQ(shown, EvolutionController::instance->CurrentYear());
    // It stopped at the first pillar still standing, after breaking the ones before it.
    PillarElement* stopper = nullptr;
    int broken = 0;
    for (PillarElement* pillar : engine.FindComponents<PillarElement>()) {
        if (pillar->Broken()) {
            ++broken;
            EXPECT_LT(pillar->GetEntity().Position().z, gun->GetEntity().Position().z);
        } else if (!stopper) {
            stopper = pillar;
        }
    }
    EXPECT_GE(broken, 1);
    ASSERT_NE(stopper, nullptr);
    EXPECT_NEAR(stopper->GetEntity().Position().z - gun->GetEntity().Position().z, 1.5f, 1.0f);

    // The win screen 1.5 s on; the bot says no thanks once its button shows and the next level loads.
    while (engine.GetTime().time < 140.0 && engine.ActiveScene().BuildIndex() == 2) engine.Frame();
    EXPECT_EQ(engine.ActiveScene().BuildIndex(), 3);
    EXPECT_EQ(engine.Prefs().GetInt("level", 0), 3);
    EXPECT_TRUE(Logged(engine, "no thanks to the multiplier"));
}

TEST(GunRun, AWatchedMultiplierStoresTheClaimedCoinsOnceAndTheNextLevelPlays) {
    Session session(BotOptions("watch", "reward"));
    Engine& engine = session.GetEngine();
    engine.LoadSceneNow(session.FirstScene());
    int moneyAtWin = -1, claimed = 0;
    while (engine.GetTime().time < 120.0 && engine.ActiveScene().BuildIndex() == 2) {
        engine.Frame();
        if (engine.ActiveScene().BuildIndex() != 2) break;
        if (MainController::instance->GameState() == GameState::Levelwin) {
            if (moneyAtWin < 0) moneyAtWin = engine.Prefs().GetInt("TotalMoney", 0);
            claimed = PowerUpController::instance->_claimedCoins;
        }
    }
    ASSERT_EQ(engine.ActiveScene().BuildIndex(), 3);
    EXPECT_TRUE(claimed == 200 || claimed == 300 || claimed == 500) << claimed;
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), moneyAtWin + claimed);
    EXPECT_EQ(engine.Prefs().GetInt("level", 0), 3);
    engine.Frame();
    if (!HasLevelFile(3)) {
        EXPECT_TRUE(Logged(engine, "level scene 3 has no level file: playing the default level"));
        EXPECT_EQ(session.Report()["levelFile"], DefaultLevelFilePath() + " (the default level)");
    }
    // The default level plays on: offer, army, run.
    while (engine.GetTime().time < 140.0 && MainController::instance->GameState() != GameState::Gameplay)
        engine.Frame();
    EXPECT_EQ(MainController::instance->GameState(), GameState::Gameplay);
}

}  // namespace
}  // namespace salvo
