// The scene "levels" played by its bot, headless: one run ends on an end panel, and ten runs in a
// row keep the saved progress consistent.
#include "bot/runner_bot.h"

#include "platform/physics.h"
#include "platform/render.h"
#include "runner/operations_one_door.h"
#include "runner/operations_two_doors.h"
#include "scenes/game_scenes.h"
#include "tests/runner/runner_fixture.h"

namespace salvo::testing {
namespace {

class RunnerSceneTest : public ::testing::Test {
  protected:
    explicit RunnerSceneTest(bool replay = false) {
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        RegisterGame(engine);
        engine.AddSceneLoadedHook([replay](Scene& scene) { AddRunnerBot(scene, replay); });
        engine.LoadSceneNow(engine.Build().IndexOf("levels"));
    }
    Engine engine;
};

TEST_F(RunnerSceneTest, TheBotPlaysARunToAnEndPanel) {
    for (int i = 0; i < 90 * 60 && !(UiManager::instance && UiManager::instance->Ended()); ++i)
        engine.Frame();
    for (int i = 0; i < 4 * 60; ++i) engine.Frame();
    UiManager& ui = *UiManager::instance;
    EXPECT_TRUE(ui.winpanel->ActiveSelf() || ui.losepanel->ActiveSelf());
    EXPECT_FALSE(ui.ingame->ActiveSelf());
    EXPECT_FALSE(engine.Find("Player")->GetComponent<Player>()->gamerun);
}

struct OutcomeCase {
    const char* label;
    int count;
    double after;
};

class RunnerBotOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(RunnerBotOutcome, ReadsWhatTheDoorShows) {
    EXPECT_DOUBLE_EQ(RunnerBot::Outcome(GetParam().label, GetParam().count), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Runner, RunnerBotOutcome,
                         ::testing::Values(OutcomeCase{"+12", 3, 15}, OutcomeCase{"-5", 3, -2},
                                           OutcomeCase{"×3", 7, 21}, OutcomeCase{"÷2", 7, 3},
                                           // A hidden door counts as the mean of what it may be,
                                           // less when it may end the run.
                                           OutcomeCase{"?", 100, (125.0 + 75.0 + 250.0 + 48.0) / 4.0},
                                           OutcomeCase{"?", 4, (29.0 - 21.0 + 10.0 + 1.0) / 4.0 - 11.0}),
                         [](const auto& p) { return "Case" + std::to_string(p.index); });

class RunnerReplayTest : public RunnerSceneTest {
  protected:
    RunnerReplayTest() : RunnerSceneTest(true) {}
};

TEST_F(RunnerReplayTest, TenRunsInARowKeepTheProgressConsistent) {
    PrefStore& prefs = engine.Prefs();
    int wins = 0, games = 0;
    bool ended = false;
    // Ten runs are some seven minutes of play.
    for (int frame = 0; frame < 60 * 60 * 20 && games < 10; ++frame) {
        engine.Frame();
        ASSERT_GE(prefs.GetInt("coin"), 0);
        UiManager* ui = UiManager::instance;
        if (!ui) continue;
        if (ui->Ended() && !ended) {
            ++games;
            wins += ui->Won() ? 1 : 0;
        }
        ended = ui->Ended();
        // The level counts the wins played on with "next".
        ASSERT_LE(prefs.GetInt("level_general"), wins);
    }
    ASSERT_EQ(games, 10);
    for (int i = 0; i < 6 * 60; ++i) engine.Frame();
    EXPECT_EQ(prefs.GetInt("level_general"), wins);
    int owned = 0;
    for (int s = 0; s < 6; ++s) owned += prefs.GetInt("skin" + std::to_string(s));
    EXPECT_EQ(prefs.GetInt("count"), owned);
    EXPECT_EQ(prefs.GetInt("skin" + std::to_string(prefs.GetInt("activSkin"))), 1);
    EXPECT_EQ(engine.FindComponents<GameManager>(true).size(), 1u);
    EXPECT_EQ(engine.FindComponents<SoundManager>(true).size(), 1u);
}

}  // namespace
}  // namespace salvo::testing
