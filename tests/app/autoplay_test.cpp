#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/session.h"
#include "army/bullets_controller.h"
#include "core/main_controller.h"
#include "core/sound_clips.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace salvo {
namespace {

// A headless session on a store kept in memory, the bot playing `scene` as `autoplay` says, with
// the first scene loaded.
struct BotRun {
    BotRun(const std::string& scene, const std::string& autoplay, const std::string& ads = "")
        : session(OptionsFor(scene, autoplay, ads)), engine(session.GetEngine()) {
        engine.LoadSceneNow(session.FirstScene());
    }
    static Options OptionsFor(const std::string& scene, const std::string& autoplay, const std::string& ads) {
        Options o;
        o.prefsPath = ":memory:";
        o.scene = scene;
        o.autoplay = autoplay;
        o.ads = ads;
        return o;
    }
    Session session;
    Engine& engine;
};

TEST(Autoplay, TheBotPlaysLevelTwoFromLoadToTheFinish) {
    for (const char* mode : {"decline", "watch"}) {
        SCOPED_TRACE(mode);
        BotRun run("2", mode);
        Engine& engine = run.engine;
        int lengthAtStart = -1;
        while (engine.GetTime().time < 120.0) {
            engine.Frame();
            GameState state = MainController::instance->GameState();
            if (state == GameState::Gameplay && lengthAtStart < 0)
                lengthAtStart = BulletsController::instance->l;
            if (state == GameState::FinishReached || state == GameState::Levelfail) break;
        }
        ASSERT_EQ(MainController::instance->GameState(), GameState::FinishReached);
        EXPECT_EQ(lengthAtStart, std::string(mode) == "watch" ? 16 : 8);  // the video doubled the army
        EXPECT_GT(engine.Prefs().GetInt("TotalMoney", 0), 0);
        EXPECT_GT(BulletsController::instance->_totalBullets, 0);
        for (const std::string& line : engine.GetLog().Lines()) {
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
            EXPECT_EQ(line.find("no active"), std::string::npos) << line;
        }
        // Sounds were played, but a run without a sound device mixes none of them.
        EXPECT_FALSE(static_cast<NullAudio&>(engine.Audio()).History().empty());
        for (const std::string& name : SoundNames()) EXPECT_FALSE(SoundClip(name)->Made()) << name;
    }
}

TEST(Autoplay, AWatchingBotIsPaidOnlyWhenTheVideosEndWithTheReward) {
    // Watching answers with the reward unless --ads says the videos are closed.
    for (const char* ads : {"", "reward", "close"}) {
        SCOPED_TRACE(ads);
        BotRun run("2", "watch", ads);
        Engine& engine = run.engine;
        while (engine.GetTime().time < 20.0 && MainController::instance->GameState() != GameState::Gameplay)
            engine.Frame();
        ASSERT_EQ(MainController::instance->GameState(), GameState::Gameplay);
        EXPECT_GT(engine.Ads().Calls().Count("rewarded video"), 0u) << "the bot watched";
        EXPECT_EQ(BulletsController::instance->l, std::string(ads) == "close" ? 8 : 16);
    }
}

TEST(Autoplay, FromTheStartSceneTheBotAgreesAndStartsTheStoredLevel) {
    BotRun run("0", "decline");
    Engine& engine = run.engine;
    std::vector<std::string> scenes;
    while (engine.GetTime().time < 8.0) {
        engine.Frame();
        if (scenes.empty() || scenes.back() != engine.ActiveScene().Name())
            scenes.push_back(engine.ActiveScene().Name());
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Start", "Main", "Level1"}));
    ASSERT_NE(MainController::instance, nullptr);
    EXPECT_EQ(MainController::instance->GameState(), GameState::Gameplay) << "the level bot took over";
}

// The bot's run of level 2 on a display of one rate: the tick it reached the finish in, and the
// army's count.
struct FinishAt {
    int64_t tick = -1;
    int bullets = -1;
};
FinishAt PlayToTheFinish(double displayHz) {
    BotRun run("2", "decline");
    Engine& engine = run.engine;
    while (engine.GetTime().time < 120.0) {
        engine.AdvanceRealTime(1.0 / displayHz);
        if (MainController::instance->GameState() == GameState::FinishReached)
            return {engine.GetTime().gameTicks, BulletsController::instance->_totalBullets};
    }
    return {};
}

// The game runs the same ticks at any display rate: the bot reaches the finish on the same tick
// (seen within the displayed frame that ran it) with the same army.
TEST(Autoplay, TheBotPlaysLevelTwoAlikeAtAnyFrameRate) {
    const FinishAt reference = PlayToTheFinish(60);
    ASSERT_GT(reference.tick, 0) << "no finish at 60 Hz";
    for (double hz : {30.0, 144.0}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(hz)) + " Hz");
        const FinishAt run = PlayToTheFinish(hz);
        ASSERT_GT(run.tick, 0) << "never reached the finish";
        // A displayed frame of 1/30 s runs two ticks, and the finish is seen after the second.
        EXPECT_GE(run.tick, reference.tick);
        EXPECT_LT(run.tick, reference.tick + std::max<int64_t>(1, static_cast<int64_t>(60 / hz)));
        EXPECT_EQ(run.bullets, reference.bullets);
    }
}

TEST(Autoplay, WithReplayTheBotRetriesALostLevel) {
    for (const char* mode : {"decline", "replay"}) {
        SCOPED_TRACE(mode);
        BotRun run("2", mode);
        Engine& engine = run.engine;
        while (engine.GetTime().time < 60.0 && MainController::instance->GameState() != GameState::Gameplay)
            engine.Frame();
        ASSERT_EQ(MainController::instance->GameState(), GameState::Gameplay);
        MainController::instance->SetActionType(GameState::Levelfail);  // as when the army runs out
        const double lostAt = engine.GetTime().time;
        bool playedAgain = false;
        while (engine.GetTime().time < lostAt + 20.0 && !playedAgain) {
            engine.Frame();
            playedAgain =
                MainController::instance && MainController::instance->GameState() == GameState::Gameplay;
        }
        EXPECT_EQ(playedAgain, std::string(mode) == "replay");
        EXPECT_EQ(engine.ActiveScene().BuildIndex(), 2) << "the same level again";
    }
}

TEST(Autoplay, TheBotWinsEachShootingFinaleAndPlaysOnToTheWin) {
    for (const char* level : {"3", "4", "5"}) {
        SCOPED_TRACE(level);
        BotRun run(level, "decline");
        Engine& engine = run.engine;
        bool shot = false, backToGameplay = false, finished = false;
        while (engine.GetTime().time < 200.0) {
            engine.Frame();
            GameState state = MainController::instance->GameState();
            shot = shot || state == GameState::Shooting;
            backToGameplay = backToGameplay || (shot && state == GameState::Gameplay);
            if (state == GameState::FinishReached && !finished) {
                finished = true;
                // The army ran on with the front half it kept.
                EXPECT_GT(BulletsController::instance->_totalBullets, 0);
            }
            if (state == GameState::Levelwin || state == GameState::Levelfail) break;
        }
        EXPECT_TRUE(shot);
        EXPECT_TRUE(backToGameplay);
        EXPECT_TRUE(finished);
        EXPECT_EQ(MainController::instance->GameState(), GameState::Levelwin);
        // The level's end says how long the finale took (scripts/balance reads it).
        engine.Frame();
        bool told = false;
        for (const std::string& line : engine.GetLog().Lines())
            told = told || line.rfind("autoplay: the level is won; its finale took ", 0) == 0;
        EXPECT_TRUE(told);
    }
}

// The scene a session opens has its level read before it runs; another level when it loads,
// which a bad file refuses with the scene before it still in place.
TEST(Autoplay, ABadLevelFileStopsTheSessionBeforeItsSceneRuns) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("salvo-autoplay-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "levels");
    std::ofstream(dir / "levels" / "level_02.json") << R"({"army": {"w": 1, "l": "many"}})";
    setenv("SALVO_CONTENT_DIR", dir.c_str(), 1);
    const std::string fault = (dir / "levels" / "level_02.json").string() + ": track: is missing";
    Options o;
    o.prefsPath = ":memory:";
    o.scene = "2";
    try {
        Session session(o);
        ADD_FAILURE() << "the session started";
    } catch (const SessionError& e) {
        EXPECT_EQ(e.what(), fault);
    }
    o.scene = "0";
    {
        Session session(o);
        Engine& engine = session.GetEngine();
        engine.LoadSceneNow(session.FirstScene());
        try {
            engine.LoadSceneNow(2);
            ADD_FAILURE() << "the level loaded";
        } catch (const SessionError& e) {
            EXPECT_EQ(e.what(), fault);
        }
        EXPECT_EQ(engine.ActiveScene().BuildIndex(), 0);
        EXPECT_NE(engine.ActiveScene().EntityCount(), 0u);
    }
    unsetenv("SALVO_CONTENT_DIR");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace salvo
