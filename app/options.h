// The command line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace salvo {

struct Options {
    bool help = false;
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
    // How scripted rewarded videos end: "reward" or "close"; empty when not given, and then "close",
    // or "reward" for a bot that watches them.
    std::string ads;
    uint64_t seed = 1;
    std::string reportFile;  // "-" for stdout
    std::string autoplay;    // "", "decline", "watch" or "replay"
    std::string botSkill = "best";  // how well the bot steers: "best", "fair" or "weak"
    bool timing = false;     // print on stderr when the first frame is drawn
    std::string screenshot;
    double screenshotAt = 1.0;
    int width = 540;
    int height = 960;
    // Window: the most frames a second (0: as fast as the display allows), to play the game as a
    // slow phone would.
    int fps = 0;
    // Window: multisamples a pixel (0 off, 2, 4 or 8); none given: chosen for the machine.
    std::optional<int> msaa;
};

// Parses argv; on a bad flag or value, returns nothing and sets `error` to one line saying what.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace salvo
