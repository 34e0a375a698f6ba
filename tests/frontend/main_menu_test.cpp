// The main menu: the level it opens, the runner, the service links, the quit question.
#include "frontend/main_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

#include "frontend/apk_manager.h"
#include "frontend/game_scene.h"
#include "frontend/texts.h"
#include "platform/random.h"
#include "platform/simulated_ads.h"
#include "tests/frontend/front_fixture.h"

namespace salvo::testing {
namespace {

// Drives the menu and the way back to it on a real engine, then checks what came of it: the active
// scene, the stored values, the labels and the calls the ad service recorded. Tests on
// MainMenuTest start on the menu with money and level already stored, those on FrontEndTest open a
// level themselves, and the plain ones build their own engine to choose its stored values or its
// ad service. Progress passes between scenes through the store: a win writes "levelnumber", and
// the menu's start button turns it into the scene to open.
TEST(MainMenuLevel, TheStoredLevelNumberChoosesTheScene) {
    struct Case {
        std::optional<int> stored;  // nothing: no "levelnumber" stored
        int from, to;               // the scene opened lies in [from, to]
    };
    const Case cases[] = {
        {std::nullopt, 2, 2},
        {2, 2, 2},
        {9, 9, 9},
        {16, 16, 16},
        {17, 2, 15},
        {400, 2, 15},
        // A bad value would open the start scene or the menu as a level.
        {0, 2, 2},
        {1, 2, 2},
        {-5, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        // Each row has its own engine, so a number stored for one row can't decide the scene of
        // the next; the first row needs a store with no "levelnumber" at all, which is not the
        // same input as the stored 0 further down.
        Engine engine;
        RegisterGame(engine);
        if (c.stored) engine.Prefs().SetInt("levelnumber", *c.stored);
        Open(engine, kMainScene);
        Must(engine, "Canvas/StartButton").GetComponent<Button>()->Click();
        engine.Frame();
        int opened = engine.ActiveScene().BuildIndex();
        EXPECT_GE(opened, c.from);
        EXPECT_LE(opened, c.to);
    }
    // Beyond 16 the draw covers 2 to 15 and never 16.
    Random random(7);
    std::set<int> drawn;
    // One generator is carried through all the draws so that they differ, and its fixed seed makes
    // the run repeatable. If the 14 scenes are equally likely, the chance of missing a given one
    // in 500 draws is (13/14)^500, about 1e-16.
    for (int i = 0; i < 500; ++i) drawn.insert(MainMenu::LevelToOpen(17, random));
    // Fourteen different integers, the smallest 2 and the largest 15, can only be every number
    // from 2 to 15, so these three checks together prove full coverage and that 16 stays out.
    EXPECT_EQ(drawn.size(), 14u);
    EXPECT_EQ(*drawn.begin(), 2);
    EXPECT_EQ(*drawn.rbegin(), 15);
}

class MainMenuTest : public FrontEndTest {
  protected:
    // FrontEndTest's constructor has already registered the game's scenes when this body runs, so
    // Open can find the menu. The values go into the store before the scene opens, and
    // "levelnumber" is left unset.
    MainMenuTest() {
        engine.Prefs().SetInt("TotalMoney", 340);
        engine.Prefs().SetInt("level", 6);
        Open(engine, kMainScene);
    }
};

TEST_F(MainMenuTest, ShowsMoneyAndLevelAndLogsTheSceneCount) {
    EXPECT_EQ(Must(engine, "Canvas/Money/Text").GetComponent<Label>()->Text(), "340");
    EXPECT_EQ(Must(engine, "Canvas/Level/Text").GetComponent<Label>()->Text(), "第 6 关");
    // The count has to be the last line logged, so a later message while the menu opens would fail
    // this. The expected number is read from the build list, and adding a scene doesn't break the
    // test.
    EXPECT_EQ(engine.GetLog().Lines().back(), std::to_string(engine.Build().Count()) + "数量");
}

TEST_F(MainMenuTest, TheRunnerButtonOpensLevels) {
    Tap("Canvas/RunnerButton");
    Frames(1);
    EXPECT_EQ(SceneName(), "levels");
}

TEST_F(MainMenuTest, TheLinksCallTheServiceWithEmptyArguments) {
    for (const char* link : {"Privacy", "Service", "More"}) {
        Tap(std::string("Canvas/Links/") + link);
        // The window's service would cover the menu with its page; the scripted one records only.
    }
    // Calls the component directly as well, to show that it makes the same service calls as the
    // link buttons do.
    auto* apk = engine.FindComponent<APKManager>();
    apk->Privacy();
    apk->Service();
    std::vector<std::string> calls;
    for (const auto& call : engine.Ads().Calls()) {
        calls.push_back(call.what);
        EXPECT_TRUE(call.args.empty()) << call.what;
    }
    // The whole list is compared, in order: three calls from the links, then two from the
    // component. Any further service call made while the menu opens would fail here too.
    EXPECT_EQ(calls, (std::vector<std::string>{"privacy policy", "customer service", "more games",
                                               "privacy policy", "customer service"}));
}

TEST(MainMenuPages, TheWindowsServiceCoversTheMenuWithEachPageInTheGamesWords) {
    namespace t = frontend_texts;
    struct Case {
        const char* link;
        const char* title;
        const char* body;
    };
    const Case cases[] = {
        {"Privacy", "隐私政策", t::kPrivacyPageSummary},
        {"Service", "客服中心",
         "如有问题或建议，请写信联系我们：\n运营方：示例互娱科技有限公司（虚构名称，发行前替换）\n地址：示例"
         "省示例市虚构区样板路 "
         "1 号（虚构地址，发行前替换）"},
        {"More", "更多游戏", t::kMoreGamesBody},
    };
    // The services are handed over when the engine is built, so this test can't use the fixture,
    // whose engine has the default ones.
    EngineServices services;
    services.ads = std::make_unique<SimulatedAdService>();
    Engine engine(std::move(services));
    RegisterGame(engine);
    Open(engine, kMainScene);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Must(engine, std::string("Canvas/Links/") + c.link).GetComponent<Button>()->Click();
        engine.Frame();
        auto text = [&](const char* path) { return Must(engine, path).GetComponent<Label>()->Text(); };
        EXPECT_EQ(text("AdOverlay/Card/Title"), c.title);
        EXPECT_EQ(text("AdOverlay/Card/Body"), c.body);
        EXPECT_EQ(text("AdOverlay/Card/Close/Text"), "关闭");
        // The page must be gone before the next link is clicked, or the AdOverlay paths could
        // still find the previous card; the frame after Close lets it go.
        static_cast<SimulatedAdService&>(engine.Ads()).Close();
        engine.Frame();
    }
}

TEST_F(MainMenuTest, TheBoxButtonOpensTheBoxAndTheMenuAsksForABoxAdAt30SecondsThenEvery90) {
    EXPECT_FALSE(Active(engine, "Canvas/BoxPanel"));
    Tap("Canvas/BoxButton");
    ASSERT_TRUE(Active(engine, "Canvas/BoxPanel"));
    for (int i = 0; i < 5; ++i) Must(engine, "Canvas/BoxPanel/Panel/Tap").GetComponent<Button>()->Click();
    Frames(1);
    EXPECT_FALSE(Active(engine, "Canvas/BoxPanel")) << "half full: opened";
    EXPECT_EQ(engine.Ads().Calls().Count("rewarded video"), 1u);
    // The taps above took only a few frames, so this stops just short of 30 s. One second more
    // passes the first request, and 90 s after that the clock stands near 120.5 s: past the second
    // request at 120 s and well before a third at 210 s.
    RunFor(engine, 29.5);
    EXPECT_EQ(engine.Ads().Calls().Count("treasure box"), 0u);
    RunFor(engine, 1.0);
    EXPECT_EQ(engine.Ads().Calls().Count("treasure box"), 1u);
    RunFor(engine, 90.0);
    EXPECT_EQ(engine.Ads().Calls().Count("treasure box"), 2u);
    EXPECT_EQ(engine.Ads().Calls().Count("interstitial"), 0u) << "no interstitials on the menu";
}

TEST_F(MainMenuTest, BackAsksBeforeQuitting) {
    EXPECT_FALSE(Active(engine, "Canvas/QuitDialog"));
    Back();
    ASSERT_TRUE(Active(engine, "Canvas/QuitDialog"));
    EXPECT_EQ(Must(engine, "Canvas/QuitDialog/Panel/Question").GetComponent<Label>()->Text(), "退出游戏？");
    Back();  // Back again: stay
    EXPECT_FALSE(Active(engine, "Canvas/QuitDialog"));
    Back();
    Tap("Canvas/QuitDialog/Panel/Stay");
    EXPECT_FALSE(Active(engine, "Canvas/QuitDialog"));
    EXPECT_FALSE(engine.QuitRequested());
    // An open panel closes first.
    Tap("Canvas/SettingsButton");
    Back();
    EXPECT_FALSE(Active(engine, "Canvas/SettingsPanel"));
    EXPECT_FALSE(Active(engine, "Canvas/QuitDialog"));
    Back();
    Tap("Canvas/QuitDialog/Panel/Quit");
    // Quit raises a request on the engine and does not change the scene, so the menu is still the
    // active one below.
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_EQ(SceneName(), "Main");
}

// The menu button and the Back key ask "退出本关？" first, with the game's time stopped: 确定 goes
// to the menu (with time running again), 取消 or Back plays on from where it stood.
TEST_F(FrontEndTest, ALevelAsksBeforeItGoesBackToTheMenu) {
    const char* question = "LeaveCanvas/LeaveQuestion";
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "Back key" : "menu button");
        Open(engine, kFirstLevelScene);
        // The offer has to be declined first: while it is up, Back closes it instead of asking
        // about leaving.
        Tap("Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton");
        // Back() runs a frame of its own and Click() runs none, so the shared frame at the end
        // gives the button's path the one it needs.
        auto ask = [&] {
            if (key)
                Back();
            else
                Must(engine, "Canvas/MenuButton").GetComponent<Button>()->Click();
            engine.Frame();
        };
        ask();
        EXPECT_TRUE(Active(engine, question));
        EXPECT_EQ(engine.GetTime().timeScale, 0.0f);
        const double stopped = engine.GetTime().time;
        // Waits by counting frames, because the game's clock is stopped and can't measure the
        // wait.
        Frames(60);
        EXPECT_EQ(engine.GetTime().time, stopped);
        EXPECT_EQ(SceneName(), "Level1");
        // Back while asking, or 取消, plays on.
        if (key)
            Back();
        else
            Tap(std::string(question) + "/Panel/Cancel");
        EXPECT_FALSE(Active(engine, question));
        EXPECT_EQ(engine.GetTime().timeScale, 1.0f);
        EXPECT_EQ(SceneName(), "Level1");
        ask();
        Tap(std::string(question) + "/Panel/Confirm");
        engine.Frame();
        EXPECT_EQ(SceneName(), "Main");
        EXPECT_EQ(engine.GetTime().timeScale, 1.0f);
    }
}

// A win is kept however the level is left from its win screen: by Back or by 菜单, then 确定, the
// menu's start opens the next level.
TEST_F(FrontEndTest, LeavingFromTheWinScreenKeepsTheWin) {
    for (bool key : {true, false}) {
        SCOPED_TRACE(key ? "Back key" : "menu button");
        // Both passes share one engine, and the first leaves "level" and "levelnumber" at 3.
        // Without these deletes the second pass could meet its checks for 3 with leftovers.
        for (const char* progress : {"level", "levelnumber", "lastLevelPlayed"})
            engine.Prefs().DeleteKey(progress);
        Open(engine, kFirstLevelScene);
        Tap("Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton");
        MainController::instance->SetActionType(GameState::Levelwin);
        // The win screen comes 1.5 s after the win, so this runs just past it.
        RunFor(engine, 1.6);
        ASSERT_TRUE(Active(engine, "Canvas/WinCanvas"));
        if (key)
            Back();
        else
            Tap("Canvas/MenuButton");
        ASSERT_TRUE(Active(engine, "LeaveCanvas/LeaveQuestion"));
        Tap("LeaveCanvas/LeaveQuestion/Panel/Confirm");
        Frames(1);
        ASSERT_EQ(SceneName(), "Main");
        EXPECT_EQ(engine.Prefs().GetInt("level", 0), 3);
        EXPECT_EQ(engine.Prefs().GetInt("levelnumber", 0), 3);
        Tap("Canvas/StartButton");
        Frames(1);
        // A stored 3 opens build index 3, as 9 opens 9 in the table at the top, and that is one
        // past the first level's index of 2.
        EXPECT_EQ(engine.ActiveScene().BuildIndex(), kFirstLevelScene + 1);
    }
}

TEST_F(FrontEndTest, AGameSceneHidesTheLoadingPanelThenTheLogCanvas) {
    Open(engine, kFirstLevelScene);
    std::vector<std::string> calls;
    for (const auto& call : engine.Ads().Calls())
        if (call.what != "interstitial") calls.push_back(call.what);
    EXPECT_EQ(calls, (std::vector<std::string>{"hide loading panel", "disable log canvas"}));
}

}  // namespace
}  // namespace salvo::testing
