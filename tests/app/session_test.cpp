// The headless runner and its report.
#include "app/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

fs::path TempFile(const std::string& name) {
    return fs::path(::testing::TempDir()) / (std::to_string(::getpid()) + "-" + name);
}

// Runs `salvo <args> --report FILE` headless and returns the report.
nlohmann::json RunAndReport(std::vector<std::string> args) {
    fs::path report = TempFile("report.json");
    args.insert(args.end(), {"--report", report.string()});
    std::string error;
    auto options = ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    if (!options) return {};
    EXPECT_EQ(RunHeadless(*options), 0);
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in);
    fs::remove(report);
    return j;
}

std::string TextOf(const nlohmann::json& report, const std::string& path) {
    for (const auto& e : report["entities"])
        if (e["path"] == path) return e.value("text", "<no text>");
    return "<no entity>";
}

TEST(Headless, FirstLevelForOneSecond) {
    nlohmann::json r = RunAndReport({"--headless", "--scene", "2", "--seconds", "1", "--prefs", ":memory:"});
    EXPECT_EQ(r["scene"]["index"], 2);
    EXPECT_EQ(r["scene"]["name"], "Level1");
    EXPECT_EQ(r["state"], "None");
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
    // Past the new player's grace, so level 2's first interstitial is shown.
    auto run = [](const char* adSeconds) {
        return RunAndReport({"--headless", "--scene", "2", "--autoplay", "--until-state", "Levelwin",
                             "--prefs", ":memory:", "--pref", "levelnumber=3", "--ad-seconds", adSeconds});
    };
    nlohmann::json none = run("0"), five = run("5");
    ASSERT_EQ(none["state"], "Levelwin");
    ASSERT_EQ(five["state"], "Levelwin");
    EXPECT_EQ(five["time"], none["time"]);
    EXPECT_EQ(five["frames"], none["frames"]);
    EXPECT_EQ(five["prefs"], none["prefs"]);
    const nlohmann::json& ad = five["ads"].back();
    EXPECT_EQ(ad["request"], "interstitial");
    EXPECT_EQ(ad["shown"], true);
    EXPECT_EQ(ad["scene"], "Level1");
    EXPECT_LT(ad["time"].get<double>(), 0.1);
}

TEST(Headless, TheServicePacesABotSessionFromTheConsentForm) {
    const AdPacing pacing = ReadAdPacing(ContentDir() + "/ad_service.json", "ad_service.json");
    nlohmann::json r = RunAndReport(
        {"--headless", "--autoplay=replay", "--seconds", "600", "--prefs", ":memory:", "--seed", "3"});
    std::optional<int64_t> lastFullScreen;
    int shown = 0, declined = 0;
    for (const auto& call : r["ads"]) {
        if (!call.contains("shown")) continue;
        const std::string what = call["request"];
        SCOPED_TRACE(what + " at " + std::to_string(call["time"].get<double>()) + " in " +
                     call["scene"].get<std::string>());
        if (!call["shown"]) {
            ++declined;
            EXPECT_TRUE(call["declined"] == "interval" || call["declined"] == "grace" ||
                        call["declined"] == "cap" || call["declined"] == "scene");
            continue;
        }
        if (what == "treasure box") {
            EXPECT_EQ(call["scene"], "Main") << "the treasure-box offer is the menu's alone";
            continue;
        }
        ++shown;
        // The report gives seconds of whole ticks.
        const int64_t at = std::llround(call["time"].get<double>() / Engine::kTick);
        if (lastFullScreen) {
            EXPECT_GE(at - *lastFullScreen, TicksFor(pacing.minIntervalSeconds, Engine::kTick));
        }
        lastFullScreen = at;
    }
    EXPECT_GT(shown, 2);
    EXPECT_GT(declined, 2);
}

TEST(Headless, OpensOnTheConsentFormAndAsksTheAdServiceNothing) {
    nlohmann::json r = RunAndReport({"--headless", "--seconds", "1", "--prefs", ":memory:"});
    EXPECT_EQ(r["scene"]["name"], "Start");
    EXPECT_EQ(r["state"], nullptr);
    std::string consent = TextOf(r, "Canvas/AgreeForm/Panel/Scroll/Content");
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
        std::vector<std::string> args = {"--headless", "--seconds", "4.5",          "--prefs",
                                         ":memory:",   "--input",   script.string()};
        args.insert(args.end(), c.prefs.begin(), c.prefs.end());
        nlohmann::json r = RunAndReport(args);
        EXPECT_EQ(r["scene"]["name"], c.scene);
        EXPECT_EQ(r["scene"]["index"], c.index);
        // At 3.4 s the menu is not there yet: the splash lasts the full 3 s.
        bool early = false;
        for (const auto& line : r["log"])
            early |= line.get<std::string>().find("no active UI entity") != std::string::npos;
        EXPECT_TRUE(early);
        fs::remove(script);
    }
}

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
            ADD_FAILURE() << "no error";
        } catch (const SessionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(Headless, ABadInputScriptNamesTheEvent) {
    fs::path script = TempFile("script.json");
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
