// What the Back key does on every screen, panel and dialog, with the ads and pages the window
// shows: the topmost thing shown closes, and nothing under it. Only a level or the runner itself,
// with nothing over it, asks "退出本关？"; the menu with nothing over it asks about quitting.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "army/bullet_interactions.h"
#include "core/main_controller.h"
#include "finales/sniper_collider_element.h"
#include "platform/physics.h"
#include "platform/simulated_ads.h"
#include "runner/game_manager.h"
#include "runner/ui_manager.h"
#include "tests/frontend/front_fixture.h"

namespace salvo::testing {
namespace {

EngineServices WindowServices() {
    EngineServices services;
    services.ads = std::make_unique<SimulatedAdService>();
    return services;
}

// Public: the cases' steps below use it.
class BackKey : public ::testing::Test {
  public:
    BackKey() : engine(WindowServices()) { RegisterGame(engine); }

    Engine engine;

    SimulatedAdService& Service() { return static_cast<SimulatedAdService&>(engine.Ads()); }
    // Opens a scene with nothing of the service's over it (the level's first interstitial closed).
    void OpenScene(int index) {
        Open(engine, index);
        Frames(2);
        CloseAd();
    }
    // Closes what the service shows, as its close button does; it is gone after the frame.
    void CloseAd() {
        Service().Close();
        Frames(1);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
    void Tap(const std::string& path) {
        glm::vec2 at = Must(engine, path).GetComponent<RectTransform>()->ScreenCenter();
        engine.GetInput().PointerDown(at);
        Frames(1);
        engine.GetInput().PointerUp(at);
        Frames(1);
    }
    bool Shown(const std::string& path) {
        Entity* e = engine.Find(path);
        return e && e->ActiveInHierarchy();
    }
    // The things that stand over the game now, by name.
    std::set<std::string> Up() {
        const std::pair<const char*, const char*> panels[] = {
            {"question", "LeaveCanvas/LeaveQuestion"},
            {"quit", "Canvas/QuitDialog"},
            {"settings", "Canvas/SettingsPanel"},
            {"box", "Canvas/BoxPanel"},
            {"consent", "Canvas/AgreeForm"},
            {"offer", "Canvas/PowerUpCanvas/DoubleBulletRvPanel"},
            {"win", "Canvas/WinCanvas"},
            {"fail", "Canvas/FailCanvas"},
            {"shop", "Canvas/Shop"},
            {"runner win", "Canvas/WinPanel"},
            {"runner lose", "Canvas/LosePanel"},
        };
        std::set<std::string> up;
        for (const auto& [name, path] : panels)
            if (Shown(path)) up.insert(name);
        if (Service().Showing()) up.insert("ad or page");
        if (engine.PersistentScene().Find("ClearDataDialog")) up.insert("clear data");
        return up;
    }

    // Level helpers: answer the offer, start, and bring the level to a state as play does.
    void DeclineAndStart() {
        Tap("Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton");
        engine.GetInput().PointerDown({540, 600});
        Frames(1);
        engine.GetInput().PointerUp({540, 600});
        Frames(1);
    }
    // The end screen comes 1.5 s on, with its interstitial over it.
    void EndLevel(GameState end) {
        DeclineAndStart();
        MainController::instance->SetActionType(end);
        const char* screen = end == GameState::Levelwin ? "Canvas/WinCanvas" : "Canvas/FailCanvas";
        for (int i = 0; i < 200 && !Shown(screen); ++i) Frames(1);
    }
};

struct Case {
    const char* where;
    int scene;
    std::function<void(BackKey&)> open;  // brings up what Back meets
    std::set<std::string> before, after;
    const char* sceneAfter;
};

TEST_F(BackKey, ClosesTheTopmostThingFirstEverywhere) {
    using S = std::set<std::string>;
    auto none = [](BackKey&) {};
    const Case cases[] = {
        {"consent form", kStartScene, none, S{"consent"}, S{"consent"}, "Start"},
        {"menu", kMainScene, none, S{}, S{"quit"}, "Main"},
        {"menu: quit question", kMainScene,
         [](BackKey& t) {
             t.engine.GetInput().Back();
             t.Frames(1);
         },
         S{"quit"}, S{}, "Main"},
        {"menu: settings", kMainScene, [](BackKey& t) { t.Tap("Canvas/SettingsButton"); }, S{"settings"}, S{},
         "Main"},
        {"menu: treasure box", kMainScene, [](BackKey& t) { t.Tap("Canvas/BoxButton"); }, S{"box"}, S{},
         "Main"},
        {"menu: privacy page", kMainScene, [](BackKey& t) { t.Tap("Canvas/Links/Privacy"); }, S{"ad or page"},
         S{}, "Main"},
        {"menu: clear-data question", kMainScene, [](BackKey& t) { t.Tap("Canvas/Links/Clean"); },
         S{"clear data"}, S{}, "Main"},
        {"level: double-bullets offer", kFirstLevelScene, none, S{"offer"}, S{}, "Level1"},
        {"level: the offer's video", kFirstLevelScene,
         [](BackKey& t) { t.Tap("Canvas/PowerUpCanvas/DoubleBulletRvPanel/WatchButton"); },
         S{"offer", "ad or page"}, S{"offer"}, "Level1"},
        {"level: playing", kFirstLevelScene, [](BackKey& t) { t.DeclineAndStart(); }, S{}, S{"question"},
         "Level1"},
        {"level: the leave question", kFirstLevelScene,
         [](BackKey& t) {
             t.DeclineAndStart();
             t.engine.GetInput().Back();
             t.Frames(1);
         },
         S{"question"}, S{}, "Level1"},
        {"level: win screen's interstitial", kFirstLevelScene,
         [](BackKey& t) { t.EndLevel(GameState::Levelwin); }, S{"win", "ad or page"}, S{"win"}, "Level1"},
        {"level: win screen", kFirstLevelScene,
         [](BackKey& t) {
             t.EndLevel(GameState::Levelwin);
             t.CloseAd();
         },
         S{"win"}, S{"win", "question"}, "Level1"},
        {"level: win screen's coin video", kFirstLevelScene,
         [](BackKey& t) {
             t.EndLevel(GameState::Levelwin);
             t.CloseAd();
             t.Tap("Canvas/WinCanvas/ClaimButton");
         },
         S{"win", "ad or page"}, S{"win"}, "Level1"},
        {"level: fail screen's interstitial", kFirstLevelScene,
         [](BackKey& t) { t.EndLevel(GameState::Levelfail); }, S{"fail", "ad or page"}, S{"fail"}, "Level1"},
        {"level: fail screen", kFirstLevelScene,
         [](BackKey& t) {
             t.EndLevel(GameState::Levelfail);
             t.CloseAd();
         },
         S{"fail"}, S{"fail", "question"}, "Level1"},
        {"runner: start panel", kRunnerScene, none, S{}, S{"question"}, "levels"},
        {"runner: running", kRunnerScene, [](BackKey&) { UiManager::instance->hide_swipe_panel(); }, S{},
         S{"question"}, "levels"},
        {"runner: skin shop", kRunnerScene, [](BackKey& t) { t.Tap("Canvas/Swipe/ShopButton"); }, S{"shop"},
         S{}, "levels"},
        {"runner: the shop's video", kRunnerScene,
         [](BackKey& t) {
             t.Tap("Canvas/Swipe/ShopButton");
             t.Tap("Canvas/Shop/RewardCoins");
         },
         S{"shop", "ad or page"}, S{"shop"}, "levels"},
        {"runner: win panel", kRunnerScene,
         [](BackKey& t) {
             UiManager::instance->hide_swipe_panel();
             UiManager::instance->show_win();
             RunFor(t.engine, 3.1);
         },
         S{"runner win"}, S{"runner win", "question"}, "levels"},
        {"runner: lose panel", kRunnerScene,
         [](BackKey& t) {
             UiManager::instance->hide_swipe_panel();
             UiManager::instance->show_lose();
             RunFor(t.engine, 2.1);
         },
         S{"runner lose"}, S{"runner lose", "question"}, "levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        OpenScene(c.scene);
        c.open(*this);
        ASSERT_EQ(Up(), c.before);
        engine.GetInput().Back();
        Frames(2);
        EXPECT_EQ(Up(), c.after);
        EXPECT_EQ(engine.ActiveScene().Name(), c.sceneAfter);
        EXPECT_FALSE(engine.QuitRequested());
        // Whatever was asked is answered, so the next case starts with the game's time running.
        if (Shown("LeaveCanvas/LeaveQuestion")) Tap("LeaveCanvas/LeaveQuestion/Panel/Cancel");
        CloseAd();
    }
}

// What Back closed left the game as its own close does: the offer declined starts nothing and the
// level waits for its tap; a video closed early pays nothing; the shop closed puts the runner back
// on its start panel.
TEST_F(BackKey, WhatItClosesIsClosedAsItsOwnButtonCloses) {
    OpenScene(kFirstLevelScene);
    engine.GetInput().Back();
    Frames(1);
    EXPECT_EQ(MainController::instance->GameState(), GameState::Create);
    EXPECT_TRUE(Shown("Canvas/GameStartTutorial"));

    EndLevel(GameState::Levelwin);
    CloseAd();
    const int money = engine.Prefs().GetInt("TotalMoney", 0);
    Tap("Canvas/WinCanvas/ClaimButton");
    engine.GetInput().Back();
    RunFor(engine, 10.0);
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), money) << "the video was closed before its end";
    EXPECT_TRUE(Shown("Canvas/WinCanvas/ClaimButton")) << "the claim can be pressed again";

    OpenScene(kRunnerScene);
    engine.Prefs().SetInt(runner_keys::kCoin, 30);
    Ref<Entity> first = UiManager::instance->GetEntity().Handle();
    Tap("Canvas/Swipe/ShopButton");
    Tap("Canvas/Shop/RewardCoins");
    engine.GetInput().Back();
    RunFor(engine, 10.0);
    EXPECT_EQ(GameManager::instance->getcoin(), 30);
    engine.GetInput().Back();
    Frames(2);
    EXPECT_EQ(first.Get(), nullptr) << "the scene reloaded, as the shop's back button does";
    EXPECT_TRUE(Shown("Canvas/Swipe"));
    EXPECT_FALSE(Shown("Canvas/Shop"));
}

// The 菜单 button asks as Back does, wherever the player is: through a finale (the HUD around it
// goes), on the end screens, and in the runner from its start panel to its end panels.
TEST_F(BackKey, TheMenuButtonIsThereThroughFinalesEndScreensAndTheRunner) {
    auto asks = [&](const char* where) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(Shown("Canvas/MenuButton"));
        Tap("Canvas/MenuButton");
        EXPECT_TRUE(Shown("LeaveCanvas/LeaveQuestion"));
        Tap("LeaveCanvas/LeaveQuestion/Panel/Cancel");
        EXPECT_FALSE(Shown("LeaveCanvas/LeaveQuestion"));
    };
    // A level with a finale: the army's head meets the sniper collider, as it does on the road.
    int finaleScene = -1;
    for (int scene = kFirstLevelScene; scene <= kLastLevelScene && finaleScene < 0; ++scene) {
        OpenScene(scene);
        if (engine.FindComponent<SniperColliderElement>()) finaleScene = scene;
    }
    ASSERT_GE(finaleScene, 0);
    DeclineAndStart();
    asks("playing");
    auto* head = engine.FindComponent<BulletInteractions>();
    auto* sniper = engine.FindComponent<SniperColliderElement>();
    ASSERT_TRUE(head && sniper);
    head->OnTriggerContact(*sniper->GetEntity().GetComponent<BoxCollider>());
    RunFor(engine, 2.0);
    ASSERT_EQ(MainController::instance->GameState(), GameState::Shooting);
    EXPECT_FALSE(Shown("Canvas/HUD"));
    asks("finale");
    MainController::instance->SetActionType(GameState::Levelfail);
    for (int i = 0; i < 200 && !Shown("Canvas/FailCanvas"); ++i) Frames(1);
    CloseAd();
    asks("fail screen");

    OpenScene(kRunnerScene);
    asks("runner start");
    UiManager::instance->hide_swipe_panel();
    asks("runner running");
    UiManager::instance->show_lose();
    RunFor(engine, 2.1);
    asks("runner lose panel");
    Tap("Canvas/MenuButton");
    Tap("LeaveCanvas/LeaveQuestion/Panel/Confirm");
    Frames(1);
    EXPECT_EQ(engine.ActiveScene().Name(), "Main");
}

}  // namespace
}  // namespace salvo::testing
