// The program as a user meets it: a bad argument ends it at once with exit code 2 and one line
// on standard error, and leaves nothing behind on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace salvo {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<fs::path> Tree(const fs::path& dir) {
    std::set<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) found.insert(entry.path());
    return found;
}

class CommandLine : public ::testing::Test {
  protected:
    CommandLine() {
        root = fs::path(::testing::TempDir()) / ("salvo-cli-" + std::to_string(::getpid()));
        work = root / "work";
        fs::create_directories(work);
        std::ofstream(work / "late.json") << R"([{"t": "x", "back": true}])";
        std::ofstream(work / "fast.rec") << R"({"run": {"scene": "2", "dt": 5}, "events": []})";
        // Neither is another run's state hashes.
        std::ofstream(work / "other.json") << R"({"scene": {"index": 2}})";
        std::ofstream(work / "hashes.txt") << "0123abcd\n4567ef0\n";
        fs::create_directories(work / "content" / "levels");
        std::ofstream(work / "content" / "levels" / "level_02.json") << R"({"army": {"w": 1}})";
        // The shipped levels, with an ad service settings file that is not one.
        fs::create_directories(work / "paced");
        for (const char* folder : {"levels", "runner"})
            fs::create_directory_symlink(fs::path(SALVO_CONTENT_DIR) / folder, work / "paced" / folder);
        std::ofstream(work / "paced" / "ad_service.json") << R"({"minIntervalSeconds": "soon"})";
        // Ad service settings that name what the game does not have, or cannot be read.
        const std::pair<const char*, const char*> settings[] = {
            {"misnamed", R"({"treasureBoxScenes": ["Mian"]})"},
            {"misspelt", R"({"grace": {"preference": "levelnumbr", "endsAt": 4}})"},
            {"misplaced", R"({"retry": {"fail": "level fial", "start": "level start", "seconds": 60}})"},
            {"selflink", nullptr},
            {"dangling", nullptr},
        };
        for (const auto& [folder, text] : settings) {
            fs::create_directories(work / folder);
            for (const char* content : {"levels", "runner"})
                fs::create_directory_symlink(fs::path(SALVO_CONTENT_DIR) / content, work / folder / content);
            if (text) std::ofstream(work / folder / "ad_service.json") << text;
        }
        fs::create_symlink("ad_service.json", work / "selflink" / "ad_service.json");
        fs::create_symlink("elsewhere.json", work / "dangling" / "ad_service.json");
        // Scripts and recordings that go around the command line's checks.
        const std::pair<const char*, const char*> inputs[] = {
            {"tiny.rec", R"({"run": {"scene": "2", "dt": 1e-300}, "events": []})"},
            {"short.rec", R"({"run": {"scene": "2", "dt": 1e-5}, "events": []})"},
            {"nokey.rec", R"({"run": {"scene": "2", "prefs": {"": 5}}, "events": []})"},
            {"zero.rec", R"({"run": {"scene": "02"}, "events": []})"},
            {"endless.json", R"([{"t": 1e9, "end": true}])"},
            {"long.json", R"([{"tick": 6000000, "end": true}])"},
            {"unback.json", R"([{"t": 1, "back": false}])"},
        };
        for (const auto& [name, text] : inputs) std::ofstream(work / name) << text;
    }
    ~CommandLine() override { fs::remove_all(root); }

    // Runs the program in `work` with the environment changes first ("NAME=value", or "-NAME"
    // to remove one).
    Outcome Run(const std::vector<std::string>& env, const std::string& args) {
        std::string command = "cd '" + work.string() + "' && env";
        for (const std::string& e : env) command += e[0] == '-' ? " -u " + e.substr(1) : " " + e;
        command += " '" SALVO_BINARY "' " + args + " >'" + (root / "out").string() + "' 2>'" +
                   (root / "err").string() + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(root / "out"), Read(root / "err")};
    }

    fs::path root, work;
};

TEST_F(CommandLine, EachBadArgumentIsOneLineAndExitCodeTwoAndLeavesNothingBehind) {
    const std::vector<std::string> noDisplay = {"-DISPLAY", "-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER"};
    struct Case {
        std::vector<std::string> env;
        std::string args;
        int exitCode;
        std::string line;  // all of standard error
    };
    const Case cases[] = {
        {{}, "--bogus", 2, "salvo: unknown flag \"--bogus\" (see --help)"},
        {{},
         "--headless --screenshot shot.png",
         2,
         "salvo: --screenshot is for the window; a --headless run draws nothing"},
        {{}, "--headless --size 720x1280", 2, "salvo: --size is for the window; a --headless run has none"},
        {{}, "--headless --fps 30", 2, "salvo: --fps is for the window; a --headless run steps --dt"},
        {{}, "--seconds 5", 2, "salvo: --seconds is for --headless runs; the window runs until it is closed"},
        {{}, "--ads reward", 2, "salvo: --ads is for --headless runs; the window shows its own ads"},
        {{}, "--at 3", 2, "salvo: --at is the time of a --screenshot, and none was asked for"},
        {{},
         "--dt 0.01",
         2,
         "salvo: --dt is for fixed-step runs (--headless, --input or --screenshot); the window keeps real "
         "time"},
        {{},
         "--screenshot shots/level.png --at 3",
         2,
         "salvo: --screenshot shots/level.png: the folder shots does not exist"},
        {{}, "--screenshot content --at 3", 2, "salvo: --screenshot content: is a folder, not a file"},
        {{},
         "--headless --report reports/r.json",
         2,
         "salvo: --report reports/r.json: the folder reports does not exist"},
        {{},
         "--headless --prefs saves/prefs.sqlite",
         2,
         "salvo: preference store saves/prefs.sqlite: cannot open: its folder saves does not exist"},
        {{}, "--headless --input missing.json", 2, "salvo: missing.json: cannot read the input script"},
        {{},
         "--headless --input late.json",
         2,
         "salvo: late.json: event 0: \"t\" is seconds of game time, not \"x\""},
        {{}, "--input missing.json", 2, "salvo: missing.json: cannot read the input script"},
        // A recording's run goes through the command line's checks; no store is made for it.
        {{},
         "--headless --input fast.rec",
         2,
         "salvo: fast.rec: \"run\": \"dt\": --dt takes seconds from 1/1000 to 1 (or a fraction such as "
         "1/30), "
         "not \"5\""},
        {{},
         "--headless --prefs p.sqlite --input tiny.rec",
         2,
         "salvo: tiny.rec: \"run\": \"dt\": --dt takes"},
        {{},
         "--headless --prefs p.sqlite --input short.rec",
         2,
         "salvo: short.rec: \"run\": \"dt\": --dt takes"},
        {{},
         "--headless --prefs p.sqlite --input nokey.rec",
         2,
         "salvo: nokey.rec: \"run\": \"prefs\": --pref takes KEY=INT with a 32-bit integer, not \"=5\""},
        {{},
         "--headless --prefs p.sqlite --input zero.rec",
         2,
         "salvo: zero.rec: \"run\": \"scene\": no scene \"02\" in the build"},
        {{},
         "--headless --prefs p.sqlite --input endless.json",
         2,
         "salvo: endless.json: event 0: \"t\" is 1000000000.0 s, past the 24 h a script may last"},
        {{},
         "--headless --prefs p.sqlite --input long.json",
         2,
         "salvo: long.json: event 0: \"tick\" is 6000000, past the 24 h a script may last (5184000 ticks of "
         "this run)"},
        {{},
         "--headless --prefs p.sqlite --input unback.json",
         2,
         "salvo: unback.json: event 0: \"back\" is true"},
        // Numbers as the command line writes them: no leading zeros, no signs.
        {{}, "--headless --prefs p.sqlite --scene 02", 2, "salvo: no scene \"02\" in the build"},
        {{},
         "--headless --prefs p.sqlite --dt -1/-60",
         2,
         "salvo: --dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"-1/-60\""},
        {{}, "--headless --prefs p.sqlite --seed 007", 2, "salvo: --seed takes a whole number, not \"007\""},
        {{},
         "--compare-with other.json",
         2,
         "salvo: --compare-with is for --headless runs, whose report says where the two parted"},
        {{},
         "--headless --compare-with missing.json",
         2,
         "salvo: --compare-with missing.json: cannot be read (No such file or directory)"},
        {{},
         "--headless --compare-with other.json",
         2,
         "salvo: --compare-with other.json: is a JSON object without \"tickHashes\": not a report of this "
         "game"},
        {{},
         "--headless --compare-with hashes.txt",
         2,
         "salvo: --compare-with hashes.txt: its tick hashes are not groups of 8 hexadecimal digits"},
        {{},
         "--headless --compare-with other.json --report other.json",
         2,
         "salvo: --report other.json: is the --compare-with file, which the run must not overwrite"},
        {{},
         "--headless --record records/r.json",
         2,
         "salvo: --record records/r.json: the folder records does not exist"},
        {{"SALVO_CONTENT_DIR=/nonexistent"},
         "--headless --prefs :memory:",
         2,
         "salvo: content folder /nonexistent (SALVO_CONTENT_DIR) does not exist"},
        {{"SALVO_CONTENT_DIR=content"},
         "--headless --prefs :memory: --scene 2",
         2,
         "salvo: content/levels/level_02.json: track: is missing"},
        {{"SALVO_CONTENT_DIR=paced"},
         "--headless --prefs :memory:",
         2,
         "salvo: paced/ad_service.json: minIntervalSeconds: must be a number, not a string"},
        // The ad service's settings name only the game's scenes and keys, and a file that cannot
        // be read is a fault, never the service's own defaults.
        {{"SALVO_CONTENT_DIR=misnamed"},
         "--headless --prefs p.sqlite",
         2,
         "salvo: misnamed/ad_service.json: treasureBoxScenes[0]: no scene \"Mian\" in the build"},
        {{"SALVO_CONTENT_DIR=misspelt"},
         "--headless --prefs p.sqlite",
         2,
         "salvo: misspelt/ad_service.json: grace.preference: the game stores no \"levelnumbr\""},
        {{"SALVO_CONTENT_DIR=misplaced"},
         "--headless --prefs p.sqlite",
         2,
         "salvo: misplaced/ad_service.json: retry.fail: the game asks for no interstitial at \"level fial\" "
         "(it "
         "asks at \"level start\", \"level win\", \"level fail\", \"menu\")"},
        {{"SALVO_CONTENT_DIR=selflink"},
         "--headless --prefs p.sqlite",
         2,
         "salvo: selflink/ad_service.json: cannot be read (Too many levels of symbolic links)"},
        {{"SALVO_CONTENT_DIR=dangling"},
         "--headless --prefs p.sqlite",
         2,
         "salvo: dangling/ad_service.json: cannot be read (no such file)"},
        {{}, "--check-content --scene 2", 2, "salvo: --check-content takes no other flag"},
        {{}, "--headless --prefs :memory: --scene 99", 2, "salvo: no scene \"99\" in the build"},
        {{"-WAYLAND_DISPLAY", "-SDL_VIDEODRIVER", "DISPLAY=:987"},
         "--prefs :memory:",
         2,
         "salvo: no display to show the window on (DISPLAY :987 cannot be opened) (for a run without a "
         "display, "
         "use --headless)"},
        {{}, "--size 100x100", 2, "salvo: --size 100x100: the window is from 90x160 to 8192x8192 pixels"},
        {noDisplay, "--prefs :memory:", 2,
         "salvo: no display to show the window on (DISPLAY is not set): run it under xvfb-run -a, or use "
         "--headless"},
    };
    const std::set<fs::path> before = Tree(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = Run(c.env, c.args);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_EQ(o.err.substr(0, c.line.size()), c.line) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(Tree(work), before);
    }
}

// Only the scene a run opens has its content read before the run; another scene's is read when
// it first loads, and --check-content reads all of it.
TEST_F(CommandLine, ContentIsCheckedForTheSceneThatOpensAndAllOfItOnRequest) {
    Outcome o = Run({"SALVO_CONTENT_DIR=content"}, "--headless --prefs :memory: --scene 0 --seconds 0.2");
    EXPECT_EQ(o.exitCode, 0) << o.err;

    // A bot that agrees and starts the first level meets the bad file when that level loads.
    o = Run({"SALVO_CONTENT_DIR=content"}, "--headless --prefs :memory: --scene 1 --autoplay --seconds 5");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, "salvo: content/levels/level_02.json: track: is missing\n");

    o = Run({}, "--check-content");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    o = Run({"SALVO_CONTENT_DIR=content"}, "--check-content");
    EXPECT_EQ(o.exitCode, 2);
    // The bad level, the default level the other level scenes would play, and the runner's track,
    // neither of which this folder holds: one line each.
    EXPECT_EQ(o.err,
              "salvo: content/levels/level_02.json: track: is missing\n"
              "salvo: content/levels/default.json: cannot be read (no such file)\n"
              "salvo: content/runner/start.json: cannot be read (no such file)\n");
    EXPECT_EQ(o.out, "");
}

// A finale whose enemy stands behind a tower beside the road cannot be won by a player: the content
// check names the level, the finale's enemy and the tower.
TEST_F(CommandLine, TheContentCheckNamesAFinalesEnemyHiddenBehindATower) {
    const fs::path content = work / "hidden";
    fs::create_directories(content / "levels");
    fs::create_directory_symlink(fs::path(SALVO_CONTENT_DIR) / "runner", content / "runner");
    fs::create_symlink(fs::path(SALVO_CONTENT_DIR) / "levels" / "default.json", content / "levels" / "default.json");
    std::ofstream(content / "levels" / "level_02.json") << R"({
        "army": {"w": 1, "l": 3, "moveSpeed": 8, "row": {"bullets": 4}},
        "track": {"points": [[0, 0, 0], [0, 0, 300]]},
        "finish": {"at": 280},
        "scenery": {"props": [{"kind": "rock", "at": 10, "x": -9}, {"kind": "tower", "at": 112, "x": 4.5}]},
        "sniper": {"at": 100, "kind": "sniper", "targetKills": 1,
                   "camera": {"position": [0, 5, 0], "lookAt": [7, 1, 30]},
                   "enemies": [{"position": [8, 0, 24]}]}
    })";
    Outcome o = Run({"SALVO_CONTENT_DIR=hidden"}, "--check-content");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err,
              "salvo: hidden/levels/level_02.json: sniper.enemies[0]: the sniper finale's enemy at (8, 0, 24) "
              "cannot be seen from its camera: scenery.props[1] (a tower at 112 along the road, 4.5 to the side) "
              "stands in the way\n");
}

TEST_F(CommandLine, ARejectedCommandLineLeavesTheStoreAsItWas) {
    // An older store of ours (no header, no write-ahead log), which opening would migrate.
    const fs::path store = work / "old.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(store.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                 "INSERT INTO prefs VALUES ('TotalMoney', 120);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::ofstream(work / "script.json") << "[]";
    const std::string bytes = Read(store);
    struct Case {
        std::vector<std::string> env;
        std::string args;
        std::string line;  // the start of the one line on standard error
    };
    const Case cases[] = {
        {{}, "--scene 99", "salvo: no scene \"99\" in the build"},
        {{}, "--scene ''", "salvo: no scene \"\" in the build"},
        {{}, "--until-state Won", "salvo: --until-state: no level state \"Won\""},
        {{"SALVO_CONTENT_DIR=/nonexistent"},
         "",
         "salvo: content folder /nonexistent (SALVO_CONTENT_DIR) does not exist"},
        {{},
         "--report old.sqlite",
         "salvo: --report old.sqlite: is the preference store, which the run must not"},
        {{},
         "--report ./old.sqlite-wal",
         "salvo: --report ./old.sqlite-wal: is the preference store's write-ahead log"},
        {{},
         "--report old.sqlite-shm",
         "salvo: --report old.sqlite-shm: is the preference store's shared index"},
        {{},
         "--input script.json --report script.json",
         "salvo: --report script.json: is the --input script"},
        {{}, "--report ''", "salvo: --report needs a file, or - for standard output"},
        {{}, "--input ''", "salvo: --input needs a file"},
        {{}, "--dt 1e-300", "salvo: --dt takes seconds from 1/1000 to 1"},
        {{}, "--dt 1/1001", "salvo: --dt takes seconds from 1/1000 to 1"},
    };
    const std::set<fs::path> before = Tree(work);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = Run(c.env, "--headless --prefs old.sqlite " + c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.err.substr(0, c.line.size()), c.line) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(Tree(work), before);
        EXPECT_EQ(Read(store), bytes) << "the store was written";
    }
    // The window checks its picture's path the same way, before it looks for a display.
    Outcome o = Run({"-DISPLAY"}, "--prefs old.sqlite --screenshot old.sqlite");
    EXPECT_EQ(o.err,
              "salvo: --screenshot old.sqlite: is the preference store, which the run must not overwrite\n");
    EXPECT_EQ(Read(store), bytes);
    // The smallest step runs.
    o = Run({}, "--headless --prefs :memory: --dt 1/1000 --seconds 0.01");
    EXPECT_EQ(o.exitCode, 0) << o.err;
}

TEST_F(CommandLine, AHeadlessRunWithoutAReportSaysWhereItEndedInOneLine) {
    Outcome o = Run({}, "--headless --scene 2 --prefs :memory: --seconds 0.5");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "Level1 (scene 2), state None, 0.50 s of game time\n");
    EXPECT_EQ(o.err, "");

    o = Run({}, "--headless --scene 2 --prefs :memory: --until-state Levelwin --seconds 0.2");
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.out, "Level1 (scene 2), state None, 0.20 s of game time\n");
    EXPECT_EQ(o.err, "salvo: the level state never became Levelwin within 0.2 s\n");
}

TEST_F(CommandLine, AScriptedWindowRunReachesTheSameStateAsTheSameScriptHeadless) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    // Decline the offer with a click, start with a press, then drag the army left and right.
    std::ofstream(work / "play.json") << R"([
        {"t": 1.5, "click": "Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton"},
        {"t": 2.0, "press": [540, 560]}, {"t": 2.3, "move": [700, 560]},
        {"t": 2.8, "move": [420, 560]}, {"t": 3.4, "move": [600, 560]},
        {"t": 5.5, "release": [600, 560]}])";
    Outcome window =
        Run({},
            "--scene 2 --prefs :memory: --input play.json --screenshot shot.png --at 6 --size 180x320 "
            "--report window.json");
    Outcome headless =
        Run({}, "--headless --scene 2 --prefs :memory: --input play.json --seconds 6 --report headless.json");
    ASSERT_EQ(window.exitCode, 0) << window.err;
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    auto w = nlohmann::json::parse(Read(work / "window.json"));
    auto h = nlohmann::json::parse(Read(work / "headless.json"));
    EXPECT_EQ(w["state"], "Gameplay");
    for (const char* part : {"scene", "state", "time", "frames", "prefs", "entities"})
        EXPECT_EQ(w[part], h[part]) << part;
    EXPECT_TRUE(fs::exists(work / "shot.png"));
}

// What a report must share with another of the same game: everything but the ad service's
// calls, which differ in kind between the window's service and the scripted one.
void ExpectSameGame(const nlohmann::json& a, const nlohmann::json& b) {
    for (const char* part :
         {"scene", "state", "time", "frames", "prefs", "entities", "log", "stateHash", "tickHashes"})
        EXPECT_EQ(a[part], b[part]) << part;
}

// Decline the offer with a click, start with a press, drag the army left and right, and end.
constexpr const char* kPlay = R"([
    {"t": 1.5, "click": "Canvas/PowerUpCanvas/DoubleBulletRvPanel/NoThanksButton"},
    {"t": 2.0, "press": [540, 560]}, {"t": 2.3, "move": [700, 560]},
    {"t": 2.8, "move": [420, 560]}, {"t": 3.4, "move": [600, 560]},
    {"t": 3.9, "release": [600, 560]}, {"t": 4.0, "end": true}])";

// The display never changes the game: the window, paced in real time at any rate, runs the same
// ticks as a headless run, so the same script ends in the same report.
TEST_F(CommandLine, TheSameScriptEndsInTheSameReportInTheWindowAtAnyRateAndHeadless) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    std::ofstream(work / "play.json") << kPlay;
    Outcome headless =
        Run({}, "--headless --scene 2 --prefs :memory: --input play.json --report headless.json");
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    auto h = nlohmann::json::parse(Read(work / "headless.json"));
    EXPECT_EQ(h["state"], "Gameplay");
    EXPECT_EQ(h["frames"], 240) << "the script's end ends the run after the tick at 4 s";
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const std::string report = "window" + std::to_string(fps) + ".json";
        Outcome window = Run({}, "--scene 2 --prefs :memory: --input play.json --size 180x320 --fps " +
                                     std::to_string(fps) + " --report " + report);
        ASSERT_EQ(window.exitCode, 0) << window.err;
        ExpectSameGame(nlohmann::json::parse(Read(work / report)), h);
    }
    // A picture asked for after the script's end is never taken: said, not passed over.
    Outcome late =
        Run({}, "--scene 2 --prefs :memory: --input play.json --size 180x320 --screenshot late.png --at 5");
    EXPECT_EQ(late.exitCode, 2);
    EXPECT_NE(late.err.find("salvo: --screenshot late.png: the run ended at 4.00 s, before --at 5.00\n"),
              std::string::npos)
        << late.err;
}

// A recording replays to the same report, headless and in the window, whichever it was made in;
// it carries the run's scene, seed, tick and store, so the replay needs no other flag.
TEST_F(CommandLine, ARecordingReplaysToTheSameReportHeadlessAndInTheWindow) {
    const char* display = std::getenv("DISPLAY");
    const bool window = display && *display;
    std::ofstream(work / "play.json") << kPlay;
    Outcome made =
        Run({},
            "--headless --scene 2 --prefs :memory: --pref TotalMoney=40 --seed 7 --input play.json "
            "--record headless.rec --report made.json");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto original = nlohmann::json::parse(Read(work / "made.json"));
    const auto recorded = nlohmann::json::parse(Read(work / "headless.rec"));
    EXPECT_EQ(recorded["run"]["prefs"]["TotalMoney"], 40) << "the store as the run began";
    EXPECT_EQ(recorded["run"]["seed"], 7);
    Outcome replayed = Run({}, "--headless --input headless.rec --report replayed.json");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    ExpectSameGame(nlohmann::json::parse(Read(work / "replayed.json")), original);
    if (!window) GTEST_SKIP() << "no display for the window's half (run the tests under xvfb-run)";

    Outcome shown = Run({}, "--input headless.rec --size 180x320 --report shown.json");
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    ExpectSameGame(nlohmann::json::parse(Read(work / "shown.json")), original);
    // Made in the window (with its own ad service), replayed headless.
    Outcome windowMade = Run({},
                             "--scene 2 --prefs :memory: --input play.json --size 180x320 "
                             "--record window.rec --report window.json");
    ASSERT_EQ(windowMade.exitCode, 0) << windowMade.err;
    Outcome windowReplayed = Run({}, "--headless --input window.rec --report window-replayed.json");
    ASSERT_EQ(windowReplayed.exitCode, 0) << windowReplayed.err;
    ExpectSameGame(nlohmann::json::parse(Read(work / "window-replayed.json")),
                   nlohmann::json::parse(Read(work / "window.json")));
}

// The window module draws what the program built: its renderer finds the level's sky, the HUD's
// images and the draw lists by the kinds the program's scene builders made them with, so a kind
// the module saw as another would leave the default blue sky, no HUD or nothing drawn at all.
TEST_F(CommandLine, TheWindowFindsTheComponentsOfTheProgramByTheirKinds) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    const fs::path content = work / "redsky";
    fs::create_directories(content / "levels");
    fs::create_directory_symlink(fs::path(SALVO_CONTENT_DIR) / "runner", content / "runner");
    auto level = nlohmann::json::parse(Read(fs::path(SALVO_CONTENT_DIR) / "levels" / "level_02.json"));
    level["sky"] = {{"top", "#FF0000"}, {"bottom", "#FF0000"}};
    std::ofstream(content / "levels" / "level_02.json") << level.dump();
    Outcome o = Run({"SALVO_CONTENT_DIR='" + content.string() + "'"},
                    "--scene 2 --prefs :memory: --screenshot shot.png --at 0.5 --size 180x320");
    ASSERT_EQ(o.exitCode, 0) << o.err;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load((work / "shot.png").c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    struct Place {
        const char* what;
        float x, y;  // a fraction of the frame's width and height from its top left
        bool red;
    };
    for (const Place& p :
         {Place{"the sky, above the HUD's bar", 0.28f, 0.01f, true},
          Place{"the HUD's coin", 0.76f, 0.04f, false}, Place{"the road", 0.35f, 0.95f, false}}) {
        const unsigned char* at =
            pixels + 3 * (static_cast<int>(p.y * height) * width + static_cast<int>(p.x * width));
        const bool red = at[0] > 80 && at[1] < 30 && at[2] < 30;
        EXPECT_EQ(red, p.red) << p.what << ": " << int(at[0]) << " " << int(at[1]) << " " << int(at[2]);
    }
    stbi_image_free(pixels);
}

// Two runs that part at one input part in their state hashes at that tick, and not before: the
// comparison names it, against the other run's report or its bare list of tick hashes.
TEST_F(CommandLine, TheStateHashesOfTwoRunsNameTheTickWhereTheyPart) {
    std::ofstream(work / "play.json") << kPlay;
    std::string other = kPlay;
    other.replace(other.find("[420, 560]"), 10, "[430, 560]");  // the move at 2.8 s, tick 168
    std::ofstream(work / "other-play.json") << other;
    const std::string run = "--headless --scene 2 --prefs :memory: ";
    ASSERT_EQ(Run({}, run + "--input play.json --report first.json").exitCode, 0);
    const auto first = nlohmann::json::parse(Read(work / "first.json"));
    ASSERT_EQ(first["stateHash"].get<std::string>().size(), 16u);
    ASSERT_EQ(first["tickHashes"].get<std::string>().size(), 8u * 240);  // 4 s of ticks
    {
        std::ofstream list(work / "first.hashes");
        const std::string hashes = first["tickHashes"];
        for (size_t i = 0; i < hashes.size(); i += 8) list << hashes.substr(i, 8) << "\n";
    }
    struct Case {
        std::string args;
        nlohmann::json firstDifferentTick;
    };
    const Case cases[] = {
        {"--input play.json --compare-with first.json", nullptr},
        {"--input other-play.json --compare-with first.json", 168},
        {"--input other-play.json --compare-with first.hashes", 168},
        {"--input play.json --seed 2 --compare-with first.json", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome o = Run({}, run + c.args + " --report compared.json");
        ASSERT_EQ(o.exitCode, 0) << o.err;
        const auto compared = nlohmann::json::parse(Read(work / "compared.json"))["compareWith"];
        EXPECT_EQ(compared["firstDifferentTick"], c.firstDifferentTick);
        EXPECT_EQ(compared["ticks"], 240);
    }
    // Without a report the summary line says it.
    Outcome line = Run({}, run + "--input other-play.json --compare-with first.json");
    EXPECT_EQ(line.out,
              "Level1 (scene 2), state Gameplay, 4.00 s of game time; state differs from first.json first at "
              "tick 168\n");
    // A shorter run is compared over the ticks both hold.
    Outcome shorter = Run({}, run + "--input play.json --seconds 2 --compare-with first.json");
    EXPECT_EQ(shorter.out,
              "Level1 (scene 2), state Gameplay, 2.00 s of game time; state the same as first.json over 120 "
              "ticks\n");
}

TEST_F(CommandLine, InTheWindowABadSceneIsTheOnlyLineEvenWithoutASoundCard) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    // Without ALSOFT_DRIVERS=null, sound probes the machine's card, of which there may be none.
    Outcome o = Run({"-ALSOFT_DRIVERS"}, "--scene 99 --prefs :memory:");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err.rfind("salvo: no scene \"99\" in the build", 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

TEST_F(CommandLine, HelpNamesTheDefaultsAndTheExitCodes) {
    for (const char* flag : {"--help", "-h"}) {
        Outcome o = Run({}, flag);
        EXPECT_EQ(o.exitCode, 0);
        for (const char* part :
             {"--seconds N", "(default 1, or 600 with --until-state)", "(default 1)", "-h, --help",
              "exit codes: 0", "; 2 ", "; 3 --until-state never reached", "; 4 "})
            EXPECT_NE(o.out.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace salvo
