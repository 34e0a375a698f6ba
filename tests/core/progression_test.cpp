// Level start and progression: the first tap, next and retry, the progress keys, DumpUnUsed.
#include <map>
#include <set>
#include <string>

#include "AdEvent/power_up_controller.h"
#include "platform/scripted_ads.h"
#include "platform/ui.h"
#include "tests/core/level_fixture.h"

namespace salvo::testing {
namespace {

// Drives GameController through level start, next, retry and reset on a real engine, and checks
// which scene opens and what the keys level, levelnumber and lastLevelPlayed hold. Next writes the
// keys at once, but the scene changes in the following frame, so tests run a frame before reading
// the new build index. Scenes 2 to 16 come in order; once the stored level is 16 or more, next
// draws from 2 to 15. Key reads a missing key as 0, which no expected value equals. The last tests
// cover the delayed DumpUnUsed routine and overlapping clips.
int Key(PrefStore& prefs, const char* key) {
    return prefs.GetInt(key, 0);
}

// Calls next in the open level and returns the build index that the next frame opens.
int NextAndFollow(Engine& engine) {
    // The instance is looked up on each call, not kept by the caller, because the frame below
    // unloads the scene it belongs to.
    GameController::instance->On_NextButtonClicked();
    engine.Frame();
    return engine.ActiveScene().BuildIndex();
}

TEST(Progression, NextFromStoredKeys) {
    constexpr int kRandom = -1;
    struct Case {
        const char* name;
        std::map<std::string, int> stored;
        int scene;
        int loads;  // kRandom: a level scene from 2 to 15
        int level, levelnumber, lastLevelPlayed;
    };
    // In order, the scene to open is the current one plus one, while level and levelnumber count
    // from the store, a missing value standing for 2. An empty store on scene 9 therefore opens 10
    // but stores 3 and 3. lastLevelPlayed takes the scene just played if that is higher: 9 over
    // nothing, but 12 stays over 5. In the random order it is left alone, so finishing scene 16
    // keeps 15.
    const Case cases[] = {
        {"empty store on scene 2", {}, 2, 3, 3, 3, 2},
        {"empty store counts from the store, not the scene", {}, 9, 10, 3, 3, 9},
        {"level 15 on scene 15 stays in order",
         {{"level", 15}, {"levelnumber", 15}, {"lastLevelPlayed", 14}},
         15,
         16,
         16,
         16,
         15},
        {"level 16 on scene 16 starts the random order",
         {{"level", 16}, {"levelnumber", 16}, {"lastLevelPlayed", 15}},
         16,
         kRandom,
         17,
         17,
         15},
        {"random order: levelnumber grows past 16, lastLevelPlayed stays",
         {{"level", 40}, {"levelnumber", 40}, {"lastLevelPlayed", 15}},
         4,
         kRandom,
         41,
         41,
         15},
        {"lastLevelPlayed only rises",
         {{"level", 5}, {"levelnumber", 5}, {"lastLevelPlayed", 12}},
         5,
         6,
         6,
         6,
         12},
        {"level and levelnumber each grow from their own value",
         {{"level", 3}, {"levelnumber", 9}},
         3,
         4,
         4,
         10,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row starts with an empty store and no played clips, which lets the
        // click count at the end be exactly 1.
        Engine engine;
        RegisterGame(engine);
        for (const auto& [key, value] : c.stored) engine.Prefs().SetInt(key, value);
        Open(engine, c.scene);
        GameController::instance->On_NextButtonClicked();
        // The load waits for the next frame: the writes are made while the old scene is open.
        EXPECT_EQ(engine.ActiveScene().BuildIndex(), c.scene);
        engine.Frame();
        int loaded = engine.ActiveScene().BuildIndex();
        // The draw is not fixed by the test, so just its range can be checked here;
        // RandomOrderDrawsEveryLevelFrom2To15AndNever16 looks at the spread.
        if (c.loads == kRandom) {
            EXPECT_GE(loaded, 2);
            EXPECT_LE(loaded, 15);
        } else {
            EXPECT_EQ(loaded, c.loads);
        }
        EXPECT_EQ(Key(engine.Prefs(), "level"), c.level);
        EXPECT_EQ(Key(engine.Prefs(), "levelnumber"), c.levelnumber);
        EXPECT_EQ(Key(engine.Prefs(), "lastLevelPlayed"), c.lastLevelPlayed);
        EXPECT_EQ(Played(engine, "click"), 1);
    }
}

// A level is kept from the moment it is won: reaching Levelwin stores what next would store, before
// any screen shows, and next (pressed, or called by the claimed coins) then only opens the level it
// leads to: it neither counts the win again nor pays the coins twice.
TEST(Progression, AWinIsStoredWhenItIsWonAndNextDoesNotCountItAgain) {
    constexpr int kRandom = -1;
    struct Case {
        const char* name;
        std::map<std::string, int> stored;
        int scene;
        bool claim;  // the coin multiplier's video watched, and next pressed while its message shows
        int loads;
        int level, levelnumber, lastLevelPlayed;
    };
    const Case cases[] = {
        {"next on scene 2", {}, 2, false, 3, 3, 3, 2},
        {"claimed coins on scene 2", {}, 2, true, 3, 3, 3, 2},
        {"next on scene 16 starts the random order",
         {{"level", 16}, {"levelnumber", 16}, {"lastLevelPlayed", 15}},
         16,
         false,
         kRandom,
         17,
         17,
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        RegisterGame(engine);
        // Makes the rewarded video end with a reward, without which the claim row would pay no
        // coins. The cast to a reference throws std::bad_cast if the engine holds another ad
        // service, so a wrong setup cannot pass unnoticed.
        dynamic_cast<ScriptedAdService&>(engine.Ads()).SetAnswer(ScriptedAdService::Answer::Reward);
        for (const auto& [key, value] : c.stored) engine.Prefs().SetInt(key, value);
        Open(engine, c.scene);
        // Run once at the win and once after next with the same expected values. A win counted
        // twice on scene 2 would show as level 4 instead of 3 in the second run.
        auto expectKeys = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(Key(engine.Prefs(), "level"), c.level);
            EXPECT_EQ(Key(engine.Prefs(), "levelnumber"), c.levelnumber);
            EXPECT_EQ(Key(engine.Prefs(), "lastLevelPlayed"), c.lastLevelPlayed);
        };
        MainController::instance->SetActionType(GameState::Levelwin);
        expectKeys("at the win, before its screen");
        // Just past the 1.5 s delay of the end screen, whose buttons the claim row needs.
        RunFor(engine, 1.6);
        ASSERT_TRUE(Active(engine, "Canvas/WinCanvas"));
        EXPECT_EQ(engine.ActiveScene().BuildIndex(), c.scene) << "storing opens nothing";
        GameController& flow = *GameController::instance;
        if (c.claim) {
            Must(engine, "Canvas/WinCanvas/ClaimButton").GetComponent<Button>()->Click();
            engine.Frame();
            // Worked out while the old scene is still open, since the claimed amount is read from
            // its PowerUpController. The store began without TotalMoney, so this is the whole
            // balance.
            const int paid = 10 + PowerUpController::instance->_claimedCoins;
            EXPECT_EQ(Key(engine.Prefs(), "TotalMoney"), paid);
            RunFor(engine, 1.5);
            ASSERT_TRUE(Active(engine, "Canvas/WinCanvas/Button"));
            Must(engine, "Canvas/WinCanvas/Button").GetComponent<Button>()->Click();
            // Long enough for both calls to next to be made. If the second also advanced, scene 4
            // would be open instead of 3.
            RunFor(engine, 3.0);  // the claim's own call to next comes meanwhile
            EXPECT_EQ(Key(engine.Prefs(), "TotalMoney"), paid);
        } else {
            flow.On_NextButtonClicked();
            // Called again before any frame has run, so the old scene is still open and the repeat
            // must be ignored.
            flow.On_NextButtonClicked();
            engine.Frame();
        }
        const int loaded = engine.ActiveScene().BuildIndex();
        if (c.loads == kRandom) {
            EXPECT_GE(loaded, 2);
            EXPECT_LE(loaded, 15);
        } else {
            EXPECT_EQ(loaded, c.loads);
        }
        expectKeys("after next");
    }
}

TEST_F(LevelTest, FromAnEmptyStoreTheLevelsRunInOrderThenAtRandom) {
    OpenLevel(2);
    // The label shows a missing level as 1, whereas next counts it as 2, so the mission number
    // goes from 1 straight to 3 on the second level.
    EXPECT_EQ(Hud().missionText->Text(), "任务 1");
    for (int k = 2; k <= 15; ++k) {
        SCOPED_TRACE(k);
        // An assertion that stops the test, because each later step starts from the scene opened
        // here.
        ASSERT_EQ(NextAndFollow(engine), k + 1);
        EXPECT_EQ(Key(Prefs(), "level"), k + 1);
        EXPECT_EQ(Key(Prefs(), "levelnumber"), k + 1);
        EXPECT_EQ(Key(Prefs(), "lastLevelPlayed"), k);
        // The new scene's label shows the stored level, which the flow counts from 2.
        EXPECT_EQ(Hud().missionText->Text(), "任务 " + std::to_string(k + 1));
    }
    // The loop above ends on scene 16 with level 16 stored, so these five steps are random and
    // store 17 to 21, while lastLevelPlayed stays at the 15 written on the last ordered step.
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        int loaded = NextAndFollow(engine);
        EXPECT_GE(loaded, 2);
        EXPECT_LE(loaded, 15);
        EXPECT_EQ(Key(Prefs(), "level"), 17 + step);
        EXPECT_EQ(Key(Prefs(), "levelnumber"), 17 + step);
        EXPECT_EQ(Key(Prefs(), "lastLevelPlayed"), 15);
    }
}

TEST_F(LevelTest, RandomOrderDrawsEveryLevelFrom2To15AndNever16) {
    // A stored level of 16 makes the very first next a random draw, so no ordered step adds a
    // scene to the set.
    Prefs().SetInt("level", 16);
    OpenLevel(16);
    std::set<int> seen;
    // If the draws are even and independent, the chance that 200 of them miss at least one of the
    // 14 levels is about 5 in a million.
    for (int i = 0; i < 200; ++i) seen.insert(NextAndFollow(engine));
    std::set<int> all;
    for (int k = 2; k <= 15; ++k) all.insert(k);
    // Comparing whole sets checks both sides at once: a level that was not drawn and a 16 that was
    // would each fail.
    EXPECT_EQ(seen, all);
}

TEST_F(LevelTest, ASecondNextInTheSameSceneDoesNothing) {
    Prefs().SetInt("level", 5);
    Prefs().SetInt("levelnumber", 5);
    OpenLevel(5);
    GameController::instance->On_NextButtonClicked();
    // Both calls fall before the frame that opens scene 6. Were the second one counted, the keys
    // would hold 7 and the click would have played twice.
    GameController::instance->On_NextButtonClicked();
    engine.Frame();
    EXPECT_EQ(engine.ActiveScene().BuildIndex(), 6);
    EXPECT_EQ(Key(Prefs(), "level"), 6);
    EXPECT_EQ(Key(Prefs(), "levelnumber"), 6);
    EXPECT_EQ(Played(engine, "click"), 1);
    // The new scene may go on again.
    EXPECT_EQ(NextAndFollow(engine), 7);
}

TEST_F(LevelTest, RetryAndResetReloadTheSceneAndKeepTheKeys) {
    using Reload = void (GameController::*)();
    // Both buttons must behave alike, so the same steps run through a pointer to each method.
    for (Reload reload : {&GameController::On_RetryButtonClicked, &GameController::On_ResetButtonPressed}) {
        Prefs().SetInt("level", 8);
        Prefs().SetInt("levelnumber", 8);
        Prefs().SetInt("lastLevelPlayed", 7);
        OpenLevel(8);
        // Both rows share one engine and its sound history, so the click is measured as a
        // difference.
        int clicks = Played(engine, "click");
        Main().SetActionType(GameState::Create);
        // The level is really started first; otherwise the checks for an unstarted level at the
        // end would hold even if nothing had been reloaded.
        GameController::instance->StartGame();
        ASSERT_EQ(Main().GameState(), GameState::Gameplay);
        (GameController::instance->*reload)();
        engine.Frame();
        EXPECT_EQ(engine.ActiveScene().BuildIndex(), 8);
        // Comparing the whole store also catches extra keys, such as a TotalMoney written by the
        // reload.
        EXPECT_EQ(Prefs().All(),
                  (std::map<std::string, int>{{"lastLevelPlayed", 7}, {"level", 8}, {"levelnumber", 8}}));
        EXPECT_EQ(Played(engine, "click"), clicks + 1);
        // A fresh level: it can be started again.
        EXPECT_FALSE(GameController::instance->_isGameStarted);
        EXPECT_EQ(Main().GameState(), GameState::None);
    }
}

TEST_F(LevelTest, TapStartsTheLevelOnlyInCreateAndOnlyOnce) {
    OpenLevel();
    Press();
    // The press is queued input: it takes effect when the frame reads it, so each Press here is
    // followed by a frame before the state is checked.
    engine.Frame();
    EXPECT_EQ(Main().GameState(), GameState::None) << "a tap while the offer is open";
    EXPECT_FALSE(GameController::instance->_isGameStarted);

    // The offer answered: its panel goes, and the level waits for the tap.
    engine.Find("Canvas/PowerUpCanvas/DoubleBulletRvPanel")->SetActive(false);
    Main().SetActionType(GameState::Create);
    Press();
    engine.Frame();
    EXPECT_EQ(Main().GameState(), GameState::Gameplay);
    EXPECT_FALSE(Active(engine, "Canvas/GameStartTutorial"));

    // Holding, or pressing again, changes nothing; nor does a press back in Create once started.
    Press();
    engine.Frame();
    EXPECT_EQ(Main().GameState(), GameState::Gameplay);
    // Puts the state back by hand while the level still counts as started, which shows that the
    // tap is held back by _isGameStarted and not by the state alone.
    Main().SetActionType(GameState::Create);
    Press();
    engine.Frame();
    EXPECT_EQ(Main().GameState(), GameState::Create);
}

TEST_F(LevelTest, DumpUnUsedDeactivatesAfterItsDelayAndSkipsADestroyedEntity) {
    OpenLevel();
    Entity& kept = engine.ActiveScene().CreateEntity("Enemy");
    Entity& gone = engine.ActiveScene().CreateEntity("Enemy2");
    GameController& flow = *GameController::instance;
    int keptRoutine = flow.StartRoutine(flow.DumpUnUsed(kept, 2.5f));
    int goneRoutine = flow.StartRoutine(flow.DumpUnUsed(gone, 1.0f));
    // Destroyed after its routine has started, so the routine wakes at 1 s with an entity that is
    // gone and has to end without touching it.
    engine.Destroy(gone);
    // About 144 of the 150 ticks that 2.5 s last, so the kept entity must still be active; the 0.2
    // s below goes past the end.
    RunFor(engine, 2.4);
    EXPECT_TRUE(kept.ActiveSelf());
    EXPECT_FALSE(engine.GetScheduler().IsRunning(goneRoutine));
    RunFor(engine, 0.2);
    EXPECT_FALSE(kept.ActiveSelf());
    EXPECT_FALSE(engine.GetScheduler().IsRunning(keptRoutine));
}

TEST_F(LevelTest, DumpUnUsedEndsWithItsScene) {
    OpenLevel();
    Entity& e = engine.ActiveScene().CreateEntity("Enemy");
    // The id is kept because it stays usable after the scene, and the entity e refers to, have
    // been unloaded.
    int id = GameController::instance->StartRoutine(GameController::instance->DumpUnUsed(e, 1.0f));
    GameController::instance->On_RetryButtonClicked();
    engine.Frame();
    EXPECT_FALSE(engine.GetScheduler().IsRunning(id));
    // Runs past the 1 s delay, so a routine that had outlived its scene would wake and reach the
    // unloaded entity.
    RunFor(engine, 1.5);
}

TEST_F(LevelTest, ClipsOverlapInsteadOfCuttingEachOtherOff) {
    OpenLevel();
    SoundsController& sounds = *SoundsController::instance;
    auto& audio = static_cast<NullAudio&>(engine.Audio());
    sounds.PlayClip(sounds.money);
    // One frame between the two starts puts the second "money" over a clip that is already
    // playing.
    engine.Frame();
    sounds.PlayClip(sounds.money);
    sounds.PlayClip(sounds.click);
    ASSERT_EQ(audio.History().size(), 3u);
    EXPECT_EQ(audio.History()[0].clip, "money");
    EXPECT_EQ(audio.History()[2].clip, "click");
    EXPECT_FALSE(audio.History()[0].loop);
    // Two of the three are the same clip, so neither a repeat nor a different clip has stopped an
    // earlier one.
    EXPECT_EQ(audio.PlayingCount(), 3);
    // A missing clip plays nothing.
    sounds.PlayClip(nullptr);
    EXPECT_EQ(audio.History().size(), 3u);
}

}  // namespace
}  // namespace salvo::testing
