// The bot plays what a player sees: in a finale it shoots a target only when the line to it is
// clear, and on the road it steers only by the gates that have shown on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/session.h"
#include "bot/autoplay_bot.h"
#include "core/main_controller.h"
#include "finales/enemy_element.h"
#include "finales/sight_lines.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A content folder of its own for the test's level, named by SALVO_CONTENT_DIR while it lives.
class LevelFolder {
  public:
    explicit LevelFolder(const json& level)
        : _dir(fs::temp_directory_path() / ("salvo-finale-bot-" + std::to_string(::getpid()))) {
        fs::create_directories(_dir / "levels");
        std::ofstream(_dir / "levels" / "level_03.json") << level.dump();
        setenv("SALVO_CONTENT_DIR", _dir.c_str(), 1);
    }
    ~LevelFolder() {
        unsetenv("SALVO_CONTENT_DIR");
        fs::remove_all(_dir);
    }

  private:
    fs::path _dir;
};

// A straight road and a finale at 100 whose one enemy walks out from behind a tower beside the
// road: hidden at its start, in sight at the far end of its walk.
json TowerLevel(const std::string& kind) {
    json level = json::parse(R"({
        "army": {"w": 1, "l": 3, "moveSpeed": 8, "row": {"bullets": 4}},
        "track": {"points": [[0, 0, 0], [0, 0, 300]]},
        "finish": {"at": 280},
        "gunRun": {"track": {"length": 100}, "targetYear": 1700,
                   "pillars": {"at": 60, "count": 3, "valueDifference": 20, "endWall": {"health": 1000000}}},
        "scenery": {"props": [{"kind": "tower", "at": 106, "x": 4.5}]},
        "sniper": {"at": 100, "camera": {"position": [0, 5, 0], "lookAt": [7, 1, 30]},
                   "enemies": [{"position": [10, 0, 24], "path": [[5, 0, 24]], "speed": 1.0}]}
    })");
    json& finale = level["sniper"];
    finale["kind"] = kind;
    if (kind == "commando") {
        finale["shotCapacity"] = 1;
        finale["commando"] = json::parse(R"({"cover": [0.5, 0, 2], "firingPoint": [1.5, 0, 2],
                                              "spawn": [12, 0, 30], "secondWave": []})");
    } else {
        finale["targetKills"] = 1;
    }
    return level;
}

Options BotOptions(const std::string& scene) {
    Options o;
    o.prefsPath = ":memory:";
    o.scene = scene;
    o.autoplay = "decline";
    return o;
}

TEST(FinaleBot, ShootsAWalkingEnemyOnlyOnceItHasLeftTheTowersCover) {
    for (const char* kind : {"sniper", "minigun", "commando"}) {
        SCOPED_TRACE(kind);
        LevelFolder folder(TowerLevel(kind));
        Session session(BotOptions("3"));
        Engine& engine = session.GetEngine();
        engine.LoadSceneNow(session.FirstScene());
        bool shot = false, hidden = false, over = false;
        while (engine.GetTime().time < 120.0 && !over) {
            engine.Frame();
            const GameState state = MainController::instance->GameState();
            over = shot && state == GameState::Gameplay;
            if (state != GameState::Shooting || shot) continue;
            const FinaleSight* sight = engine.FindComponent<FinaleSight>();
            EnemyElement* enemy = engine.FindComponent<EnemyElement>();
            Camera* camera = Camera::Main();
            ASSERT_TRUE(sight && enemy && camera);
            Entity& e = enemy->GetEntity();
            const glm::vec3 aim = e.TransformPoint(e.GetComponent<BoxCollider>()->center);
            const bool clear = sight->Blocking(camera->GetEntity().Position(), aim) < 0;
            hidden = hidden || !clear;
            // The shot is taken in the frame the enemy is hit: its collider goes off, or it dies.
            if (!e.GetComponent<Collider>()->Enabled() || enemy->IsDead()) {
                shot = true;
                EXPECT_TRUE(clear) << "shot through the tower at " << engine.GetTime().time << " s";
            }
        }
        EXPECT_TRUE(hidden) << "the tower never hid the enemy: the fixture shows nothing";
        EXPECT_TRUE(shot);
        EXPECT_TRUE(over) << "the finale did not end";
    }
}

// At the start the bot knows the first row of gates, which shows on the screen, and none of the
// rows far down the road.
TEST(LevelBot, KnowsOnlyTheGatesThatHaveShownOnTheScreen) {
    Session session(BotOptions("2"));
    Engine& engine = session.GetEngine();
    engine.LoadSceneNow(session.FirstScene());
    while (engine.GetTime().time < 10.0 && MainController::instance->GameState() != GameState::Gameplay)
        engine.Frame();
    // Two seconds on, the first row is near.
    for (int i = 0; i < 120; ++i) engine.Frame();
    AutoplayBot* bot = engine.FindComponent<AutoplayBot>();
    ASSERT_NE(bot, nullptr);
    const auto& gates = bot->Gates();
    ASSERT_GT(gates.size(), 4u);
    EXPECT_TRUE(gates.front().seen) << "the first gate, " << gates.front().at << " along the road";
    EXPECT_FALSE(gates.back().seen) << "the last gate, " << gates.back().at << " along the road";
}

}  // namespace
}  // namespace salvo
