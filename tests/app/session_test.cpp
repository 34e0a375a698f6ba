// The headless runner and its report.
#include "app/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/ad_pacing.h"
#include "platform/loop.h"
#include "platform/ticks.h"
#include "scenes/level_data.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;

// Builds a path and creates nothing. The process id keeps test processes running side by side
// apart: process 4321 gets "4321-report.json". Within one process the same name gives the same
// path, so callers remove the file when they are done.
fs::path TempFile(const std::string& name) {
    return fs::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-" + name);
}

// Runs `salvo <args> --report FILE` headless and returns the report.
nlohmann::json RunAndReport(std::vector<std::string> args) {
    fs::path report = TempFile("report.json");
    // The arguments go through the real parser, so a test can only use combinations that the
    // command line accepts.
    args.insert(args.end(), {"--report", report.string()});
    std::string error;
    auto options = ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    // EXPECT does not leave the function, so this keeps the empty optional from being
    // dereferenced. The caller gets a null JSON value.
    if (!options) return {};
    // Zero is the status of a completed run. The report is opened straight afterwards, so it must
    // be fully written before RunHeadless returns.
    EXPECT_EQ(RunHeadless(*options), 0);
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in);
    fs::remove(report);
    return j;
}

// Gives the text of the first entity with this path. The two bracketed results tell an entity
// without text from one that is absent, so a failed comparison shows which of the two happened.
std::string TextOf(const nlohmann::json& report, const std::string& path) {
    for (const auto& e : report["entities"])
        if (e["path"] == path) return e.value("text", "<no text>");
    return "<no entity>";
}

// The build index and the level name differ by one here: index 2 is Level1. With no bot and no
// script nothing answers the opening offer, so the state is still None after a second.
TEST(Headless, FirstLevelForOneSecond) {
    nlohmann::json r = RunAndReport({"--headless", "--scene", "2", "--seconds", "1", "--prefs", ":memory:"});
    EXPECT_EQ(r["scene"]["index"], 2);
    EXPECT_EQ(r["scene"]["name"], "Level1");
    EXPECT_EQ(r["state"], "None");
    // 60 frames for 1 s of game time means a step of 1/60 s.
    EXPECT_EQ(r["frames"], 60);
    EXPECT_DOUBLE_EQ(r["time"].get<double>(), 1.0);
    EXPECT_EQ(TextOf(r, "Canvas/HUD/MissionText"), "任务 1");
    EXPECT_EQ(TextOf(r, "Canvas/HUD/Money/MoneyCountText"), "0");
    std::vector<std::string> requests;
    for (const auto& call : r["ads"]) requests.push_back(call["request"]);
    // The level tells the player-protection service to stand aside, and asks for an interstitial.
    EXPECT_EQ(requests,
              (std::vector<std::string>{"hide loading panel", "disable log canvas", "interstitial"}));
}

TEST(Headless, AShownAdStopsTheGameAndTheLevelEndsAtTheSameGameTime) {
    // The bot watches the double-bullets offer's video, which the service always shows.
    auto run = [](const char* adSeconds) {
        return RunAndReport({"--headless", "--scene", "2", "--autoplay=watch", "--until-state", "Levelwin",
                             "--prefs", ":memory:", "--ad-seconds", adSeconds});
    };
    // The two runs differ only in the length of an ad. At 60 frames a second, an ad of 5 s that
    // ran on the game's clock would add 300 frames to the second run.
    nlohmann::json none = run("0"), five = run("5");
    ASSERT_EQ(none["state"], "Levelwin");
    ASSERT_EQ(five["state"], "Levelwin");
    EXPECT_EQ(five["time"], none["time"]);
    EXPECT_EQ(five["frames"], none["frames"]);
    EXPECT_EQ(five["prefs"], none["prefs"]);
    // Without a video really shown, the equal results above would prove nothing. The ASSERT below
    // guards the dereference of the iterator.
    const auto video = std::find_if(five["ads"].begin(), five["ads"].end(),
                                    [](const nlohmann::json& a) { return a["request"] == "rewarded video"; });
    ASSERT_NE(video, five["ads"].end());
    EXPECT_EQ((*video)["shown"], true);
    EXPECT_EQ((*video)["scene"], "Level1");
}

// Half an hour of a bot's play from the consent form, winning (best) or failing often (weak): the
// shipped pacing shows no interstitial before 180 s of play, keeps full-screen ads 120 s apart, shows
// none at a retry within 60 s of a fail, and at most one for every two level ends.
TEST(Headless, HalfAnHourOfBotPlayKeepsTheShippedPacing) {
    // Limits are compared in whole ticks, which avoids rounding errors at the boundary: at 60
    // ticks a second, 120 s is 7200 ticks.
    const auto ticks = [](double seconds) { return TicksFor(seconds, Engine::kTick); };
    for (const char* skill : {"best", "weak"}) {
        SCOPED_TRACE(skill);
        nlohmann::json r = RunAndReport({"--headless", "--autoplay=replay", "--bot-skill", skill, "--seconds",
                                         "1800", "--prefs", ":memory:", "--seed", "3"});
        // The checks below measure gaps between entries, so a request left out of the list could
        // hide an ad shown too early.
        ASSERT_EQ(r["adsTotal"], r["ads"].size()) << "every request is in the report";
        // Both are empty until the first such event, so the first full-screen ad has no gap to
        // keep and a start before any fail is not measured.
        std::optional<int64_t> lastFullScreen, lastFail;
        // levelEnds counts the ends since the last interstitial shown; shown and retries run over
        // the whole half hour.
        int levelEnds = 0, shown = 0, retries = 0;
        for (const auto& call : r["ads"]) {
            // Not every request records whether something was shown. The entry is const, and the
            // JSON library's const operator[] needs the key to exist, so it is tested first.
            if (!call.contains("shown")) continue;
            const std::string what = call["request"];
            const std::string placement = call["args"].empty() ? "" : call["args"][0].get<std::string>();
            // The report gives seconds of whole ticks.
            const int64_t at = std::llround(call["time"].get<double>() / Engine::kTick);
            SCOPED_TRACE(what + " at " + placement + ", " + std::to_string(call["time"].get<double>()) +
                         " s");
            const bool interstitial = what == "interstitial";
            // Counted before the look at "shown", so the end at which an ad appears counts too.
            // Two ends, with the ad at the second, give 2 and pass; the count then starts again
            // from 0.
            if (interstitial && (placement == "level win" || placement == "level fail")) ++levelEnds;
            if (!call["shown"]) {
                retries += call["declined"] == "retry";
            } else if (what == "treasure box") {
                // A treasure box is held only to its scene. It neither has to keep the 120 s gap
                // nor starts a new one.
                EXPECT_EQ(call["scene"], "Main") << "the treasure-box offer is the menu's alone";
            } else {
                if (lastFullScreen) {
                    EXPECT_GE(at - *lastFullScreen, ticks(120));
                }
                // Rewarded videos move this mark as well, so an interstitial must keep its
                // distance from them too.
                lastFullScreen = at;
                if (interstitial) {
                    ++shown;
                    EXPECT_GE(at, ticks(180));
                    if (placement == "level start" && lastFail) {
                        EXPECT_GE(at - *lastFail, ticks(60));
                    }
                    EXPECT_GE(levelEnds, 2);
                    levelEnds = 0;
                }
            }
            // Noted whether or not an ad was shown at the fail, because the 60 s run from the fail
            // itself.
            if (interstitial && placement == "level fail") lastFail = at;
        }
        // Guards against passing because hardly any ad came. The limits leave room for at most 14:
        // the first at 180 s, then one every 120 s up to 1740 s.
        EXPECT_GT(shown, 4);
        // Made into a string because == on two const char pointers would compare addresses.
        if (std::string(skill) == "weak") {
            EXPECT_GT(retries, 0) << "a weak bot fails and retries";
        }
    }
}

// Without --scene the run opens scene 0. That scene has no level state, so the report holds null,
// not the text "None" that a waiting level gives.
TEST(Headless, OpensOnTheConsentFormAndAsksTheAdServiceNothing) {
    nlohmann::json r = RunAndReport({"--headless", "--seconds", "1", "--prefs", ":memory:"});
    EXPECT_EQ(r["scene"]["name"], "Start");
    EXPECT_EQ(r["state"], nullptr);
    std::string consent = TextOf(r, "Canvas/AgreeForm/Panel/Scroll/Content");
    // Compares just the first line. If the line break were absent, find would return npos and the
    // whole text would be compared.
    EXPECT_EQ(consent.substr(0, consent.find("\r\n")), "用户隐私政策");
    EXPECT_TRUE(r["ads"].empty());
    EXPECT_TRUE(r["prefs"].empty());
}

TEST(Headless, ScriptedTapsGoFromConsentToTheChosenMode) {
    struct Case {
        const char* button;
        std::vector<std::string> prefs;
        const char* scene;
        int index;
    };
    // With no saved preference the start button opens Level1; levelnumber=7 is a build index and
    // opens Level6. The runner button leads to the scene at index 17.
    const Case cases[] = {
        {"Canvas/StartButton", {}, "Level1", 2},
        {"Canvas/StartButton", {"--pref", "levelnumber=7"}, "Level6", 7},
        {"Canvas/RunnerButton", {}, "levels", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        fs::path script = TempFile("taps.json");
        // Agree at 0.5 s; the menu opens 3 s later; the button is tapped at 4 s.
        std::ofstream(script) << R"([{"t": 0.5, "click": "Canvas/AgreeForm/Panel/Agree"},
                                     {"t": 3.4, "click": ")"
                              << c.button << R"("},
                                     {"t": 4.0, "click": ")"
                              << c.button << R"("}])";
        // The run ends half a second after the last tap, which leaves time for the chosen scene to
        // load.
        std::vector<std::string> args = {"--headless", "--seconds", "4.5",          "--prefs",
                                         ":memory:",   "--input",   script.string()};
        args.insert(args.end(), c.prefs.begin(), c.prefs.end());
        nlohmann::json r = RunAndReport(args);
        EXPECT_EQ(r["scene"]["name"], c.scene);
        EXPECT_EQ(r["scene"]["index"], c.index);
        // At 3.4 s the menu is not there yet: the splash lasts the full 3 s.
        bool early = false;
        // A click on an entity that is not active is logged and the run goes on. The splash lasts
        // from 0.5 s to 3.5 s, so the click at 3.4 s must leave this line.
        for (const auto& line : r["log"])
            early |= line.get<std::string>().find("no active UI entity") != std::string::npos;
        EXPECT_TRUE(early);
        fs::remove(script);
    }
}

// The mission number follows the "level" preference and not the scene: Level1 shows 7 here, and 1
// when nothing is stored.
TEST(Headless, SeededPreferencesReachTheScene) {
    nlohmann::json r = RunAndReport({"--headless", "--scene", "Level1", "--seconds", "0.1", "--prefs",
                                     ":memory:", "--pref", "level=7", "--pref", "TotalMoney=250"});
    EXPECT_EQ(TextOf(r, "Canvas/HUD/MissionText"), "任务 7");
    EXPECT_EQ(TextOf(r, "Canvas/HUD/Money/MoneyCountText"), "250");
    EXPECT_EQ(r["prefs"]["level"], 7);
}

TEST(Headless, BadScenesStatesAndScriptsAreSessionErrors) {
    struct Case {
        Options options;
        std::string error;  // a part of the message
    };
    // The options are filled in directly, without the parser, and each set is a copy of an earlier
    // one. The copies of badState clear untilState so that its error cannot take the place of the
    // one under test.
    Options unknownScene;
    unknownScene.prefsPath = ":memory:";
    unknownScene.scene = "99";
    Options badName = unknownScene;
    badName.scene = "Level16";
    Options badState = unknownScene;
    badState.scene = "2";
    badState.untilState = "Won";
    Options missingScript = badState;
    missingScript.untilState.clear();
    missingScript.inputFile = TempFile("absent.json").string();
    Options badStore = badState;
    badStore.untilState.clear();
    badStore.prefsPath = "/proc/no-such-folder/prefs.sqlite";
    // Only a part of each message is compared, since the path of the absent script depends on the
    // temporary folder and the process id.
    const Case cases[] = {
        {badStore, "preference store /proc/no-such-folder/prefs.sqlite: cannot open"},
        {unknownScene, "no scene \"99\" in the build (0-17 or a name: Start, Main, Level1, "},
        {badName, "no scene \"Level16\""},
        {badState, "--until-state: no level state \"Won\""},
        {missingScript, "absent.json: cannot read the input script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            RunHeadless(c.options);
            // Reached only if nothing was thrown. An exception of another type is not caught here,
            // and gtest reports it as a failure.
            ADD_FAILURE() << "no error";
        } catch (const SessionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(Headless, ABadInputScriptNamesTheEvent) {
    fs::path script = TempFile("script.json");
    // Events are numbered from 0: the first has both coordinates and is valid, the second has only
    // one, so the message names event 1.
    std::ofstream(script) << R"([{"t": 0, "press": [1, 2]}, {"t": 1, "press": [1]}])";
    Options o;
    o.prefsPath = ":memory:";
    o.scene = "2";
    o.inputFile = script.string();
    try {
        RunHeadless(o);
        ADD_FAILURE() << "no error";
    } catch (const SessionError& e) {
        EXPECT_EQ(std::string(e.what()),
                  script.string() + ": event 1: a position is [x, y] in screen pixels");
    }
    fs::remove(script);
}

// With no bot to answer the offer, the level cannot be won in half a second. Missing the state is
// reported by the exit status and not by a SessionError, so a caller can tell it from a bad
// option.
TEST(Headless, UntilStateThatNeverComesExitsWith3) {
    Options o;
    o.prefsPath = ":memory:";
    o.scene = "2";
    o.untilState = "Levelwin";
    o.seconds = 0.5;
    EXPECT_EQ(RunHeadless(o), 3);
}

}  // namespace
}  // namespace salvo
