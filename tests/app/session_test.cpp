// The headless runner and its report.
#include "app/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.h"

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
    EXPECT_NEAR(r["time"].get<double>(), 1.0, 1e-6);
    EXPECT_EQ(TextOf(r, "Canvas/HUD/MissionText"), "任务 1");
    EXPECT_EQ(TextOf(r, "Canvas/HUD/Money/MoneyCountText"), "0");
    ASSERT_FALSE(r["ads"].empty());
    EXPECT_EQ(r["ads"][0]["request"], "interstitial") << "the level asks for one as it opens";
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
