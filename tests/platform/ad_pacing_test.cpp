// The ad service's pacing: which requests it shows and which it declines, and why; its settings
// file; and the game standing still while a full-screen ad covers the screen.
#include "platform/ad_pacing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/json_reader.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/scripted_ads.h"
#include "platform/ticks.h"
#include "platform/tween.h"

namespace salvo {
namespace {

// Drives the ad service with timed requests and checks, for each one, whether it was shown or the
// reason it was declined. The first test replays tables of requests through a whole engine, and
// the second hands the service a bare clock, store and scene name. A third writes settings texts
// to a temporary file and reads them back, good and bad. The last lets a scripted ad cover the
// screen and compares clock, frames, routine, tween and sound before, during and after it.
constexpr double kFrame = Engine::kTick;

struct Step {
    // In seconds, and rising within a case: the clock runs forward only, so an earlier time than
    // the step before would be asked late and miss the time check.
    double at;  // game time of the request
    AdKind kind;
    std::string expect;  // "shown", or the reason it is declined
    std::string scene = "Main";
    // What is stored stays for the later steps of the same case.
    int storedProgress = -1;     // the grace preference stored before the request (-1: leave it)
    std::string placement = "";  // an interstitial's placement, its one argument
};

struct PacingCase {
    const char* name;
    AdPacing pacing;
    // The steps share one engine, so an expected answer can rest on the steps before it.
    std::vector<Step> steps;
};

// The rules of play-time: a first interstitial after `first` seconds, two level ends for each, and
// none at a start within `quiet` seconds of a fail.
AdPacing PlayPacing(double interval, double first, double quiet) {
    AdPacing p = AdPacing::ShowEverything();
    p.minIntervalSeconds = interval;
    p.firstAfterSeconds = first;
    p.levelEndPlacements = {"win", "fail"};
    // Level ends count even when their own request is declined. In the play-time case the wins at
    // 50 and 99 are both too early, yet they let the start at 100 through; the win at 205 falls to
    // the interval and still makes the win at 212 the second.
    p.levelEndsPerInterstitial = 2;
    p.failPlacement = "fail";
    p.retryPlacement = "start";
    p.retrySeconds = quiet;
    return p;
}

// An empty `gracePref` means no grace and an empty `cap` means no limit, while a cap of 0 declines
// every interstitial that gets past the grace.
AdPacing Pacing(double interval, std::string gracePref, int graceEnds, std::optional<int> cap,
                std::vector<std::string> boxScenes = {}) {
    AdPacing p;
    p.minIntervalSeconds = interval;
    p.gracePreference = std::move(gracePref);
    p.graceEndsAt = graceEnds;
    p.capPerSession = cap;
    p.treasureBoxScenes = std::move(boxScenes);
    return p;
}

// Declined requests do not restart the interval: after an ad at 1, the refusal at 30 leaves 61
// free. A rewarded video does restart it, so after one at 70 the request at 100 is 30 seconds in
// and declined, and 131 is 61 seconds in and shown.
TEST(AdPacing, EachRuleDeclinesTheRequestsItShouldAndSaysWhy) {
    const AdKind I = AdKind::Interstitial, R = AdKind::RewardedVideo, B = AdKind::TreasureBox;
    const std::vector<PacingCase> cases = {
        {"the interval counts from the last full-screen ad, rewarded videos included",
         Pacing(60, "", 0, std::nullopt),
         {{1, I, "shown"},
          {30, I, "interval"},
          {60.98, I, "interval"},  // a tick short of the minute
          {61, I, "shown"},
          {70, R, "shown"},  // asked for by the player: shown whatever the pacing
          {100, I, "interval"},
          {131, I, "shown"}}},
        {"grace holds interstitials back until the preference reaches its value",
         Pacing(0, "progress", 3, std::nullopt),
         {{1, I, "grace"},
          {2, R, "shown"},
          {3, I, "grace", "Main", 2},
          {4, I, "shown", "Main", 3},
          {5, I, "shown", "Main", 7}}},
        {"the cap counts interstitials shown in the session, not those declined",
         Pacing(10, "", 0, 2),
         {{1, I, "shown"}, {5, I, "interval"}, {20, I, "shown"}, {40, I, "cap"}, {41, R, "shown"}}},
        {"grace is said before the cap",
         Pacing(60, "progress", 3, 0),
         {{1, I, "grace"}, {2, I, "cap", "Main", 3}}},
        {"none in the session's first minutes, one for every two level ends, none at a retry soon after "
         "a fail",
         PlayPacing(10, 100, 60),
         {{50, I, "warmup", "Main", -1, "win"},
          {99, I, "warmup", "Main", -1, "win"},
          {100, I, "shown", "Main", -1, "start"},  // two level ends since the session began
          {120, I, "levelEnds", "Main", -1, "win"},
          {130, I, "shown", "Main", -1, "fail"},  // its own fail is no retry
          {150, I, "retry", "Main", -1, "start"},
          {189, I, "retry", "Main", -1, "start"},  // a tick short of a minute after the fail
          {190, I, "levelEnds", "Main", -1, "start"},
          {200, R, "shown"},
          {205, I, "interval", "Main", -1, "win"},
          {211, I, "levelEnds", "Main", -1, "start"},
          {212, I, "shown", "Main", -1, "win"}}},
        {"the treasure-box offer shows only in its scenes, beside the pacing",
         Pacing(60, "progress", 3, 0, {"Main"}),
         {{1, B, "shown"}, {2, B, "scene", "Level1"}, {3, B, "shown", "Main"}}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, since the last ad's time, the count towards the cap and the
        // stored progress must not carry over. One case ends with progress at 7, and a later one
        // expects grace from its first request.
        Engine engine;
        for (const char* scene : {"Main", "Level1"}) engine.Build().Add(scene, nullptr);
        engine.Ads().Pacer().rules = c.pacing;
        for (const Step& step : c.steps) {
            // Loading just on a change of name leaves the scene alone between steps that share it.
            if (step.scene != engine.ActiveScene().Name())
                engine.LoadSceneNow(engine.Build().IndexOf(step.scene));
            if (step.storedProgress >= 0) engine.Prefs().SetInt("progress", step.storedProgress);
            while (engine.GetTime().gameTicks < engine.TicksFor(step.at)) engine.Frame();
            // By now the clock stands on the first tick at or past the step's time. A step without
            // a placement sends an empty argument list, not one empty string.
            engine.Ads().Request(step.kind, step.placement.empty()
                                                ? std::vector<std::string>{}
                                                : std::vector<std::string>{step.placement});
            const AdCall& call = engine.Ads().Calls().back();
            SCOPED_TRACE(std::string(AdKindName(step.kind)) + " at " + std::to_string(step.at));
            EXPECT_TRUE(call.isAd);
            // The reason is read only for a declined call, so one string covers both outcomes.
            EXPECT_EQ(call.shown ? "shown" : call.declined, step.expect);
            EXPECT_EQ(call.scene, step.scene);
            // Game time moves in whole ticks, and a time such as 60.98 falls between two of them.
            EXPECT_NEAR(call.time, step.at, kFrame);
        }
        // Every request is kept, in order, shown or not.
        EXPECT_EQ(engine.Ads().Calls().size(), c.steps.size());
    }
}

// The service works from what it is given (a clock, a store, the scene that opened), with no
// engine to look anything up in.
TEST(AdPacing, TheServiceDecidesFromTheClockStoreAndSceneItIsGiven) {
    // With an engine alive, a hidden lookup in it could go unnoticed.
    ASSERT_FALSE(Engine::Exists());
    Time time;
    PrefStore prefs(PrefStore::kInMemory);
    ScriptedAdService ads;
    // The service is given pointers, and the later changes to `time` and `prefs` reach it through
    // them. Both are declared before it and so outlive it.
    ads.Attach({&time, &prefs, nullptr});
    ads.Pacer().rules = Pacing(60, "progress", 3, std::nullopt, {"Main"});
    ads.SceneOpened("Main");
    auto ask = [&](AdKind kind, double at) {
        // Ticks and seconds are set together so that both tell the same moment.
        time.gameTicks = TicksFor(at, kFrame);
        time.time = at;
        ads.Request(kind, {});
        const AdCall& call = ads.Calls().back();
        EXPECT_EQ(call.time, at);
        return call.shown ? std::string("shown") : call.declined + " in " + call.scene;
    };
    EXPECT_EQ(ask(AdKind::Interstitial, 1), "grace in Main");
    prefs.SetInt("progress", 3);
    EXPECT_EQ(ask(AdKind::Interstitial, 2), "shown");
    // 59 seconds after the ad at 2, one short of the interval.
    EXPECT_EQ(ask(AdKind::Interstitial, 61), "interval in Main");
    EXPECT_EQ(ask(AdKind::TreasureBox, 62), "shown");
    ads.SceneOpened("Level1");
    // 61 seconds after the interstitial at 2. The treasure box shown at 62 has not restarted the
    // interval, or this would be declined.
    EXPECT_EQ(ask(AdKind::Interstitial, 63), "shown");
    EXPECT_EQ(ask(AdKind::TreasureBox, 64), "scene in Level1");
}

TEST(AdPacing, TheSettingsFileIsReadStrictly) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side from writing over each other's
    // file.
    const fs::path file =
        fs::temp_directory_path() / ("salvo-ad-pacing-" + std::to_string(::getpid()) + ".json");
    auto read = [&](const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before it is read. Opening it again replaces the previous text.
        std::ofstream(file) << text;
        // The second argument is the name that error messages begin with, in place of the
        // temporary path.
        return ReadAdPacing(file.string(), "ad_service.json");
    };
    AdPacing full = read(R"({"minIntervalSeconds": 45, "firstAfterSeconds": 180,
                             "grace": {"preference": "levelnumber", "endsAt": 3},
                             "levelEnds": {"placements": ["level win", "level fail"], "perInterstitial": 2},
                             "retry": {"fail": "level fail", "start": "level start", "seconds": 60},
                             "capPerSession": 12, "treasureBoxScenes": ["Main"]})");
    EXPECT_EQ(full.minIntervalSeconds, 45);
    EXPECT_EQ(full.firstAfterSeconds, 180);
    EXPECT_EQ(full.levelEndPlacements, (std::vector<std::string>{"level win", "level fail"}));
    EXPECT_EQ(full.levelEndsPerInterstitial, 2);
    EXPECT_EQ(full.failPlacement, "level fail");
    EXPECT_EQ(full.retryPlacement, "level start");
    EXPECT_EQ(full.retrySeconds, 60);
    // Two level ends plus the retry's fail and start. "level fail" is in both groups and is
    // counted twice.
    EXPECT_EQ(full.Placements().size(), 4u);
    EXPECT_EQ(full.gracePreference, "levelnumber");
    EXPECT_EQ(full.graceEndsAt, 3);
    EXPECT_EQ(full.capPerSession, 12);
    EXPECT_EQ(full.treasureBoxScenes, std::vector<std::string>{"Main"});
    AdPacing empty = read("{}");
    // Fields left out take defaults: a minute's interval, no grace and no cap.
    EXPECT_EQ(empty.minIntervalSeconds, 60);
    EXPECT_TRUE(empty.gracePreference.empty());
    EXPECT_FALSE(empty.capPerSession);

    // Each text breaks one rule and is paired with the beginning of its message, which gives the
    // path to the field, down to the index in a list.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"minIntervalSeconds": -1})",
         "ad_service.json: minIntervalSeconds: -1 is out of range (0 to 86400)"},
        {R"({"interval": 60})", "ad_service.json: interval: unknown field"},
        {R"({"grace": {"preference": "levelnumber"}})", "ad_service.json: grace.endsAt: is missing"},
        {R"({"grace": {"preference": "", "endsAt": 3}})", "ad_service.json: grace.preference: must name"},
        {R"({"capPerSession": 2.5})", "ad_service.json: capPerSession: must be an integer"},
        {R"({"levelEnds": {"placements": [], "perInterstitial": 2}})",
         "ad_service.json: levelEnds.placements: must name at least one placement"},
        {R"({"levelEnds": {"placements": ["win"], "perInterstitial": 0}})",
         "ad_service.json: levelEnds.perInterstitial: 0 is out of range"},
        {R"({"retry": {"fail": "level fail", "seconds": 60}})", "ad_service.json: retry.start: is missing"},
        {R"({"treasureBoxScenes": ["Main", 1]})", "ad_service.json: treasureBoxScenes[1]: must be a string"},
        {R"({"minIntervalSeconds": 60,})", "ad_service.json: line 1"},
    };
    for (const auto& [text, message] : bad) {
        SCOPED_TRACE(text);
        try {
            read(text);
            ADD_FAILURE() << "read without an error";
        } catch (const JsonError& e) {
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the expected text and lets more follow.
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
    fs::remove(file);
}

// A component that counts its frames and runs a routine and a tween, to see them stand still.
class Clockwork : public Component {
  public:
    SALVO_KIND(Clockwork, Component);
    int frames = 0;
    int steps = 0;
    void OnFirstFrame() override {
        StartRoutine(Count());
        // Ten seconds is long enough for the move to be still under way when the ad starts at two.
        Tweens().Move(GetEntity(), {100, 0, 0}, 10.0f).SetOwner(*this);
    }
    void OnFrame() override { ++frames; }
    Routine Count() {
        for (;;) {
            // Waits in game time, so a clock that ran on under the ad would add about five steps.
            co_await Seconds(1.0f);
            ++steps;
        }
    }
};
SALVO_DEFINE_KIND(Clockwork);

// The values noted just before the request are compared exactly while the ad is up, since not even
// one tick may pass.
TEST(AdPacing, NoGameTimePassesWhileAFullScreenAdCoversTheScreen) {
    EngineServices services;
    auto scripted = std::make_unique<ScriptedAdService>(ScriptedAdService::Answer::Reward);
    scripted->adSeconds = 5.0;
    services.ads = std::move(scripted);
    Engine engine(std::move(services));
    std::vector<std::string> paid;
    engine.Ads().Rewards().Subscribe("key", [&](const std::string& m) { paid.push_back(m); });
    Clockwork* clock = nullptr;
    {
        Engine::BuildScope scope(engine);
        clock = &engine.ActiveScene().CreateEntity("Clock").AddComponent<Clockwork>();
    }
    for (int i = 0; i < 120; ++i) engine.Frame();  // 2 s
    const double time = engine.GetTime().time;
    const int frames = clock->frames, steps = clock->steps;
    const float x = clock->GetEntity().Position().x;
    // A one-second sound started just before the ad is still there to hear after it.
    auto clip = std::make_shared<AudioClip>("beep", 1000, std::vector<int16_t>(1000, 0));
    // 1000 samples at 1000 a second. If sound ran on under the five-second ad, this voice would
    // have ended long before it closed.
    AudioBackend::Voice voice = engine.Audio().Play(clip, 1.0f, 1.0f, false);

    engine.Ads().Request(AdKind::RewardedVideo, {"key"});
    for (int i = 0; i < 288; ++i) engine.Frame();  // 4.8 s of the ad's 5
    EXPECT_TRUE(engine.Ads().CoversScreen());
    EXPECT_EQ(engine.GetTime().time, time);
    EXPECT_EQ(clock->frames, frames);
    EXPECT_EQ(clock->steps, steps);
    EXPECT_EQ(clock->GetEntity().Position().x, x);
    EXPECT_TRUE(paid.empty()) << "a rewarded video pays when it has been watched";

    // 301 frames since the request, just over the ad's five seconds.
    for (int i = 0; i < 13; ++i) engine.Frame();
    EXPECT_FALSE(engine.Ads().CoversScreen());
    EXPECT_EQ(paid, std::vector<std::string>{"key"});
    // The game goes on where it stood.
    EXPECT_GT(clock->frames, frames);
    // The few frames after the ad may move the clock, but its five seconds must not be added in
    // one jump.
    EXPECT_LT(engine.GetTime().time - time, 0.1);
    EXPECT_NEAR(clock->GetEntity().Position().x, x, 1.0f);
    EXPECT_TRUE(engine.Audio().IsPlaying(voice));
    // Another second of frames is enough to play the held sound out, which shows it was paused and
    // not stuck.
    for (int i = 0; i < 60; ++i) engine.Frame();
    EXPECT_FALSE(engine.Audio().IsPlaying(voice));
}

}  // namespace
}  // namespace salvo
