// What a new player meets on the real scenes: the runner's start, Back over dialogs, leaving a
// level, the evolution screen's skip and the end screens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/session.h"
#include "army/bullets_controller.h"
#include "core/main_controller.h"
#include "gun/gun_movement.h"
#include "gun/gun_run_hint.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "runner/player.h"
#include "runner/ui_manager.h"

namespace salvo {
namespace {

constexpr double kFrame = Engine::kTick;

Options SceneOptions(const char* scene) {
    Options o;
    o.prefsPath = ":memory:";
    o.scene = scene;
    return o;
}

class FirstSession : public ::testing::Test {
  protected:
    std::unique_ptr<Session> session;
    Engine* engine = nullptr;

    void Open(const char* scene) {
        session.reset();  // one engine at a time
        session = std::make_unique<Session>(SceneOptions(scene));
        engine = &session->GetEngine();
        engine->LoadSceneNow(session->FirstScene());
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    Entity* Find(const std::string& path) { return engine->ActiveScene().Find(path); }
    // A tap on the centre of a UI entity of the active scene, lifted a frame later.
    void Tap(const std::string& path) {
        Entity* e = Find(path);
        ASSERT_NE(e, nullptr) << path;
        glm::vec2 at = e->GetComponent<RectTransform>()->ScreenCenter();
        engine->GetInput().PointerDown(at);
        Frames(1);
        engine->GetInput().PointerUp(at);
        Frames(1);
    }
    void Back() {
        engine->GetInput().Back();
        Frames(1);
    }
    bool Shown(const std::string& path) {
        Entity* e = Find(path);
        return e && e->ActiveInHierarchy();
    }
};

// The start panel says "hold and drag": a press that goes on to drag starts the run and steers at
// once, before the finger lifts; a plain tap starts it too.
TEST_F(FirstSession, ThePressThatDragsStartsTheRunnerAndSteersIt) {
    Open("levels");
    Player* player = engine->FindComponent<Player>();
    ASSERT_NE(player, nullptr);
    const float x0 = player->GetEntity().Position().x;
    engine->GetInput().PointerDown({540, 900});
    Frames(1);
    EXPECT_TRUE(player->gamerun);
    EXPECT_FALSE(Shown("Canvas/Swipe"));
    EXPECT_TRUE(Shown("Canvas/InGame"));
    for (int i = 1; i <= 10; ++i) {
        engine->GetInput().PointerMove({540.0f + 20.0f * static_cast<float>(i), 900});
        Frames(1);
    }
    EXPECT_GT(player->GetEntity().Position().x, x0 + 1.0f);
    engine->GetInput().PointerUp({740, 900});
    Frames(2);
    EXPECT_TRUE(player->gamerun);

    Open("levels");
    player = engine->FindComponent<Player>();
    engine->GetInput().PointerDown({540, 900});
    engine->GetInput().PointerUp({540, 900});
    Frames(2);
    EXPECT_TRUE(player->gamerun);
    EXPECT_EQ(player->GetEntity().Position().x, x0);
}

// Back closes the topmost dialog only: the clear-data question goes, and the quit question does not
// open behind it; the next Back asks about quitting, and one more keeps the player in the game.
TEST_F(FirstSession, BackClosesOnlyTheTopmostDialog) {
    Open("Main");
    Tap("Canvas/Links/Clean");
    Frames(1);
    ASSERT_NE(engine->PersistentScene().Find("ClearDataDialog"), nullptr);
    Back();
    Frames(1);
    EXPECT_EQ(engine->PersistentScene().Find("ClearDataDialog"), nullptr);
    EXPECT_FALSE(Shown("Canvas/QuitDialog"));
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    Back();
    EXPECT_TRUE(Shown("Canvas/QuitDialog"));
    Back();
    EXPECT_FALSE(Shown("Canvas/QuitDialog"));
    EXPECT_FALSE(engine->QuitRequested());
}

// The end screens say what ended the run, and the runner's say what the run earned.
TEST_F(FirstSession, EndScreensSayWhyAndWhat) {
    Open("2");
    BulletsController::instance->UpdateLength(-1000);
    EXPECT_EQ(MainController::instance->GameState(), GameState::Levelfail);
    for (int i = 0; i < 120; ++i) engine->Frame();
    EXPECT_TRUE(Shown("Canvas/FailCanvas"));
    EXPECT_EQ(Find("Canvas/FailCanvas/Panel/Reason")->GetComponent<Label>()->Text(),
              "长度门拿走了全部子弹行");

    Open("levels");
    UiManager* ui = UiManager::instance;
    ui->hide_swipe_panel();
    ui->increase_money();
    ui->increase_money();
    ui->show_lose("撞上了油桶");
    ui->show_lose("撞上了墙");  // a run ends once
    Frames(150);
    EXPECT_TRUE(Shown("Canvas/LosePanel"));
    EXPECT_EQ(Find("Canvas/LosePanel/Panel/Reason")->GetComponent<Label>()->Text(), "撞上了油桶");
    EXPECT_EQ(Find("Canvas/LosePanel/Panel/Coins")->GetComponent<Label>()->Text(), "本局金币 +10");

    Open("levels");
    ui = UiManager::instance;
    ui->hide_swipe_panel();
    ui->show_win();
    Frames(200);
    EXPECT_TRUE(Shown("Canvas/WinPanel"));
    EXPECT_EQ(Find("Canvas/WinPanel/Panel/Coins")->GetComponent<Label>()->Text(), "本局金币 +0");
}

// The gun run's hint shows the first time the gun can be steered, and never again after.
TEST_F(FirstSession, TheGunRunHintShowsOnlyTheFirstTime) {
    Open("2");
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first time" : "again");
        EXPECT_FALSE(Shown("Canvas/GunRunHint"));
        engine->FindComponent<GunMovement>(true)->_canMove = true;
        Frames(2);
        EXPECT_EQ(Shown("Canvas/GunRunHint"), first);
        EXPECT_EQ(engine->Prefs().GetInt(GunRunHint::kSeenKey, 0), 1);
        Frames(240);
        EXPECT_FALSE(Shown("Canvas/GunRunHint"));
        engine->LoadSceneNow(2);
        Frames(2);
    }
}

// A scripted run answers the question the game stopped for: its clock goes on while game time
// stands still, so 取消 at 1.5 s is clicked after 1 s of pause, and the run of 3 s has 2 s of game.
TEST(FirstSessionScript, AScriptAnswersTheLeaveQuestionWhileTheGameStandsStill) {
    struct Case {
        const char* answer;
        const char* scene;
        double gameTime;
    };
    const Case cases[] = {{"Cancel", "Level1", 2.0}, {"Confirm", "Main", 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        namespace fs = std::filesystem;
        fs::path dir = fs::path(::testing::TempDir());
        fs::path script = dir / (std::to_string(::getpid()) + "-leave.json");
        fs::path report = dir / (std::to_string(::getpid()) + "-leave-report.json");
        // The offer answered first: Back over it would close it.
        const std::string noThanks = "Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton";
        std::ofstream(script) << R"([{"t": 0.2, "click": ")" << noThanks << R"("}, {"t": 0.5, "back": true},
                                    {"t": 1.5, "click": "LeaveCanvas/LeaveQuestion/Panel/)"
                              << c.answer << R"("}])";
        Options o = SceneOptions("2");
        o.headless = true;
        o.seconds = 3.0;
        o.inputFile = script.string();
        o.reportFile = report.string();
        ASSERT_EQ(RunHeadless(o), 0);
        nlohmann::json r = nlohmann::json::parse(std::ifstream(report));
        EXPECT_EQ(r["scene"]["name"], c.scene);
        EXPECT_NEAR(r["time"].get<double>(), c.gameTime, 0.05);
        for (const auto& e : r["entities"])
            if (e["path"] == "LeaveCanvas/LeaveQuestion") {
                EXPECT_FALSE(e["active"].get<bool>());
            }
        fs::remove(script);
        fs::remove(report);
    }
}

}  // namespace
}  // namespace salvo
