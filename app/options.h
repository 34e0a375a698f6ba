// The command line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salvo {

struct Options {
    bool help = false;
    bool checkContent = false;  // --check-content: check every level file and the runner's track
    bool headless = false;
    // The start scene: the consent form.
    std::string scene = "0";
    double dt = 1.0 / 60.0;
    // The shortest --dt: below it a run of game seconds never ends.
    static constexpr double kMinDt = 1.0 / 1000.0;
    std::optional<double> seconds;
    std::string untilState;
    std::string prefsPath;  // empty: the user's data folder
    std::vector<std::pair<std::string, int>> prefs;
    std::string inputFile;
    std::string inputName;  // how messages name the input (the page's address of it); empty: inputFile
    // --record: the run's input is written down as a script that replays it, to `recordFile` when
    // the run ends (the page names no file: it keeps the recording for the player to save).
    bool record = false;
    std::string recordFile;
    // --compare-with: a report or a per-tick hash list of another run, whose state hashes this
    // run's are compared with tick by tick.
    std::string compareWith;
    // How scripted rewarded videos end: "reward" or "close"; empty when not given, and then "close",
    // or "reward" for a bot that watches them.
    std::string ads;
    double adSeconds = 2.0;  // how long a scripted full-screen ad stays open, in its own seconds
    uint64_t seed = 1;
    std::string reportFile;         // "-" for stdout
    std::string autoplay;           // "", "decline", "watch" or "replay"
    std::string botSkill = "best";  // how well the bot steers: "best", "fair" or "weak"
    bool timing = false;            // print on stderr when the first frame is drawn
    std::string screenshot;
    double screenshotAt = 1.0;
    // Window: take the screenshot once a full-screen ad has been up this long; with --at, the first
    // ad shown at that game time or later.
    std::optional<double> screenshotAdAt;
    bool screenshotAtGiven = false;
    int width = 540;
    int height = 960;
    // Window: the most frames a second (0: as fast as the display allows), to play the game as a
    // slow phone would.
    int fps = 0;
    // Window: multisamples a pixel (0 off, 2, 4 or 8); none given: chosen for the machine.
    std::optional<int> msaa;
};

// Where the game runs: the desktop program, or a browser page whose address holds the options. A
// link can carry any address to a player, so the shipped page takes only options that change
// nothing stored; the page the browser tests build (TestPage) takes the rest as well.
enum class Host { Desktop, Browser, TestPage };

// How the scripted ad service ends rewarded videos: as --ads says, or else "reward" for a bot that
// watches them and "close" otherwise.
inline std::string ScriptedAdAnswer(const Options& options) {
    if (!options.ads.empty()) return options.ads;
    return options.autoplay == "watch" ? "reward" : "close";
}

// Parses argv; on a bad flag or value, returns nothing and sets `error` to one line saying what.
// In a browser the page is the window, with no files to name and no headless mode; --dt steps every
// animation frame by that much game time (for tests and replays: the same frames as a native run
// whatever the browser's pace). The shipped page refuses every option that writes the saves or
// plays for the player (--pref, --prefs, --record, --autoplay, --ads, --ad-seconds); the test page
// takes them, its ads scripted with --ads.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                    Host host = Host::Desktop);
// One flag and its value (none: given bare) into `o`, with the command line's checks of the value,
// not of the mode: what ParseOptions does for each argument, and what a recording's run goes
// through, so both take the same values. False, with `error`, for a bad one.
bool ApplyFlag(Options& o, const std::string& flag, const std::optional<std::string>& value, Host host,
               std::string& error);
// Whether the flag takes a value (the next argument, when not given with "=").
bool TakesValue(const std::string& flag, Host host);

// A page address's query ("scene=2&autoplay=1&prefs=memory", with or without the leading "?") as
// the command line's arguments: each name=value becomes --name=value; a flag that takes no value
// is given by 1 (or nothing) and left out by 0; prefs=memory is the in-memory store.
std::vector<std::string> QueryArguments(std::string_view query);
const char* UsageText();

}  // namespace salvo
