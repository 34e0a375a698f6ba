// The whole set of levels, played by the bot through the real controls: every level is won in
// both answers to the double-bullets offer, and playing on walks the levels in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "core/game_state.h"
#include "core/main_controller.h"
#include "core/scene_indices.h"
#include "platform/loop.h"
#include "platform/scene.h"
#include "scenes/level_data.h"

namespace salvo {
namespace {

struct LevelRun {
    int scene;
    bool watch;
};

std::string RunName(const testing::TestParamInfo<LevelRun>& info) {
    return "Level" + std::to_string(info.param.scene) + (info.param.watch ? "Watched" : "Declined");
}

class EveryLevel : public testing::TestWithParam<LevelRun> {};

TEST_P(EveryLevel, IsWonByTheBot) {
    const LevelRun run = GetParam();
    ASSERT_TRUE(HasLevelFile(run.scene)) << "scene " << run.scene << " has no level file of its own";
    Options o;
    o.prefsPath = ":memory:";
    o.scene = std::to_string(run.scene);
    o.autoplay = run.watch ? "watch" : "decline";
    o.ads = run.watch ? "reward" : "close";
    Session session(o);
    Engine& engine = session.GetEngine();
    engine.LoadSceneNow(session.FirstScene());
    const LevelData level = LoadLevelData(LevelFilePath(run.scene));
    // A finale stops the army once; the state machine must pass through it on the way.
    bool shot = false;
    GameState state = GameState::None;
    while (engine.GetTime().time < 300.0) {
        engine.Frame();
        state = MainController::instance->GameState();
        shot = shot || state == GameState::Shooting;
        if (state == GameState::Levelwin || state == GameState::Levelfail) break;
    }
    ASSERT_EQ(state, GameState::Levelwin) << "level " << run.scene << " stuck in " << GameStateName(state)
                                          << " at " << engine.GetTime().time << " s";
    EXPECT_EQ(shot, level.sniper.has_value()) << "the finale was " << (shot ? "" : "not ") << "played";
}

std::vector<LevelRun> AllRuns() {
    std::vector<LevelRun> runs;
    for (int scene = kFirstLevelScene; scene <= kLastLevelScene; ++scene)
        for (bool watch : {false, true}) runs.push_back({scene, watch});
    return runs;
}

INSTANTIATE_TEST_SUITE_P(LevelSet, EveryLevel, testing::ValuesIn(AllRuns()), RunName);

// Winning and moving on, from the first level: the levels come in build order up to the last,
// then at random among the rest (never the last one again, never a non-level scene). The random
// order may draw the level just left, so every load counts, not only a change of scene.
TEST(LevelSet, PlayingOnWalksTheLevelsInOrderThenAtRandom) {
    Options o;
    o.prefsPath = ":memory:";
    o.scene = std::to_string(kFirstLevelScene);
    o.autoplay = "decline";
    Session session(o);
    Engine& engine = session.GetEngine();
    std::vector<int> scenes;
    engine.AddSceneLoadedHook([&scenes](Scene& scene) { scenes.push_back(scene.BuildIndex()); });
    engine.LoadSceneNow(session.FirstScene());
    ASSERT_EQ(scenes.size(), 1u);
    while (scenes.size() < 18 && engine.GetTime().time < 3000.0) {
        engine.Frame();
        ASSERT_NE(MainController::instance, nullptr);
        ASSERT_NE(MainController::instance->GameState(), GameState::Levelfail)
            << "level " << scenes.back() << " was lost";
    }
    ASSERT_EQ(scenes.size(), 18u) << "stopped on scene " << scenes.back();
    for (int i = 0; i <= kLastLevelScene - kFirstLevelScene; ++i) EXPECT_EQ(scenes[i], kFirstLevelScene + i);
    for (size_t i = kLastLevelScene - kFirstLevelScene + 1; i < scenes.size(); ++i) {
        EXPECT_GE(scenes[i], kFirstLevelScene);
        EXPECT_LT(scenes[i], kLastLevelScene);
    }
    // The level counter counts every level left, past the set too. The last one left in order is
    // the one before the last of the set: leaving the last already begins the random order.
    EXPECT_EQ(engine.Prefs().GetInt("level", 0), kFirstLevelScene + static_cast<int>(scenes.size()) - 1);
    EXPECT_EQ(engine.Prefs().GetInt("lastLevelPlayed", 0), kLastLevelScene - 1);
}

}  // namespace
}  // namespace salvo
