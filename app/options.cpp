#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

#include "bot/bot_skill.h"

namespace salvo {

const char* UsageText() {
    return R"(salvo: a casual action game

usage: salvo [flags]        opens the game in a window (needs a display; see --headless)

  --scene S            scene to open: a build index (0-17) or a name (Start, Main, Level1..Level15,
                       levels); default 0, the consent form
  --prefs PATH         preference store file, or :memory: (default: $XDG_DATA_HOME/salvo/
                       prefs.sqlite, or ~/.local/share/salvo/prefs.sqlite); the folder must exist
  --pref KEY=INT       store a preference value before the scene opens (repeatable)
  --input FILE         scripted input, timed in game seconds (JSON; see the README); the run then
                       ticks --dt, in the window as headless, so it replays the same; a
                       recording's own scene, seed, tick, bot and store replace the flags'
  --record FILE        write the input this run receives, with what it needs to replay it, to
                       FILE when the run ends: --input FILE replays it to the same report
  --autoplay[=watch|=replay]
                       a bot plays the level (declines offers, or watches their videos);
                       =replay also retries a lost level, and in "levels" plays run after run
                       and spends coins in the shop
  --bot-skill S        how well the bot steers the army and the gun: best (default), fair, weak
                       or still (taps to start, never steers the army or the runner)
                       (a reaction delay and a steering error drawn from --seed)
  --seed N             seed of the game's random generator (default 1)
  --report FILE|-      write the JSON report at the end of the run to FILE, or - for standard
                       output
  --timing             print on standard error when the first frame is drawn (scripts/cold_start)
  --dt SECONDS         tick length of headless, scripted and screenshot runs, as seconds or a
                       fraction such as 1/30, from 1/1000 to 1 (default 1/60, the game's own tick)

headless runs:
  --headless           run without a window at a fixed time step; without --report, print one
                       line (scene, level state, game time) at the end
  --seconds N          stop after N seconds of game time (default 1, or 600 with --until-state)
  --until-state STATE  stop when the level state becomes STATE (None, Create, Gameplay,
                       BulletCollection, Shooting, FinishReached, Levelwin, Levelfail)
  --compare-with FILE  compare the state hash of every tick with another run's (its report, or
                       its "tickHashes" list): the report's "compareWith" names the first tick
                       where they differ
  --ads reward|close   how the scripted ad service ends rewarded videos (default close, or
                       reward for --autoplay=watch)
  --ad-seconds S       how long a full-screen ad the scripted service shows stays open, in its
                       own seconds, while the game stands still (default 2; 0 closes at once)

window runs:
  --screenshot FILE    write the frame at --at seconds of game time to FILE (PNG) and quit;
                       the run ticks --dt as fast as it can
  --at SECONDS         time of the screenshot (default 1)
  --ad-at SECONDS      take the screenshot once a full-screen ad has been open SECONDS of its own
                       time (the game stands still under it); with --at, of the first ad shown at
                       that game time or later
  --size WxH           window size (default 540x960; the game keeps 9:16 and letterboxes)
  --fps N              at most N frames a second (10-240), as on a slower phone; the game runs
                       the same ticks at any rate
  --msaa N             multisampling, 0 (off), 2, 4 or 8 (default 4, or off on a GL renderer that
                       rasterises on the CPU, where it costs the frame rate; screenshots keep 4)

  --check-content      check every level file and the runner's track, one line per fault on
                       standard error; exit 0 when all are sound, else 2
  -h, --help           this text

exit codes: 0 done; 2 a bad flag, value or file, an unknown scene, a corrupt preference store or
no display for the window (one line on standard error); 3 --until-state never reached; 4 preference
changes that could not be saved by the end
)";
}

namespace {

bool ParseDouble(const std::string& text, double& value) {
    try {
        size_t used = 0;
        value = std::stod(text, &used);
        return used == text.size() && std::isfinite(value);
    } catch (...) {
        return false;
    }
}

// Seconds as a number ("0.02") or as a fraction ("1/60", exact for rates that 0.0166… is not).
bool ParseSeconds(const std::string& text, double& value) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return ParseDouble(text, value);
    double over = 0.0, under = 0.0;
    if (!ParseDouble(text.substr(0, slash), over) || !ParseDouble(text.substr(slash + 1), under) ||
        under == 0.0)
        return false;
    value = over / under;
    return std::isfinite(value);
}

bool ParseInt64(const std::string& text, int64_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// A flag that the chosen mode would ignore is an error, so nobody waits for what never comes.
bool CheckMode(const Options& o, const std::set<std::string>& given, Host host, std::string& error) {
    const bool page = host != Host::Desktop;
    struct Rule {
        const char* flag;
        bool applies;
        const char* why;
    };
    const bool fixedStep = o.headless || !o.inputFile.empty() || !o.screenshot.empty();
    const Rule rules[] = {
        {"--screenshot", !o.headless, "is for the window; a --headless run draws nothing"},
        {"--at", !o.headless, "is for the window; a --headless run draws nothing"},
        {"--size", !o.headless, "is for the window; a --headless run has none"},
        {"--fps", !o.headless, "is for the window; a --headless run steps --dt"},
        {"--msaa", !o.headless, "is for the window; a --headless run draws nothing"},
        {"--seconds", o.headless, "is for --headless runs; the window runs until it is closed"},
        {"--until-state", o.headless, "is for --headless runs; the window runs until it is closed"},
        {"--compare-with", o.headless, "is for --headless runs, whose report says where the two parted"},
        {"--ads", o.headless || page, "is for --headless runs; the window shows its own ads"},
        {"--ad-seconds", o.headless || page,
         "is for --headless runs; the window's ads run their own countdown"},
        {"--ad-at", !o.screenshot.empty(), "is the time of a --screenshot, and none was asked for"},
        {"--at", !o.screenshot.empty(), "is the time of a --screenshot, and none was asked for"},
        {"--bot-skill", !o.autoplay.empty(),
         "is how well the --autoplay bot plays, and no bot was asked for"},
        {"--dt", fixedStep || page,
         "is for fixed-step runs (--headless, --input or --screenshot); the window keeps real time"},
    };
    for (const Rule& rule : rules)
        if (given.count(rule.flag) && !rule.applies) {
            error = std::string(rule.flag) + " " + rule.why;
            return false;
        }
    if (page) {
        // The page is a window with no files of its own to read or write; its report is
        // salvoReport() and its size the screen's.
        for (const char* flag : {"--headless", "--screenshot", "--at", "--size", "--report", "--input"})
            if (given.count(flag)) {
                error = std::string(flag) + " is for the desktop program; the page cannot use it";
                return false;
            }
    }
    if (host == Host::Browser) {
        // Whoever sends a player a link chooses its address: nothing in it may write the player's
        // saves, point the game at another store, or play (and spend) for the player.
        struct Refusal {
            const char* flag;
            const char* why;
        };
        const Refusal refusals[] = {
            {"--pref", "writes the player's saves"},
            {"--prefs", "points the game at another store"},
            {"--record", "writes a file"},
            {"--autoplay", "lets a bot play, and spend, on the player's saves"},
            {"--ads", "scripts the rewards of ads into the player's saves"},
            {"--ad-seconds", "scripts the ads the player sees"},
        };
        for (const Refusal& refusal : refusals)
            if (given.count(refusal.flag)) {
                error = std::string(refusal.flag) + " " + refusal.why +
                        "; the page takes it only when built for testing";
                return false;
            }
    }
    return true;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error, Host host) {
    Options o;
    std::set<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string inlineValue;
        bool hasInline = false;
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasInline = true;
        }
        auto value = [&](std::string& out) {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (hasInline &&
            (flag == "--help" || flag == "--headless" || flag == "--timing" || flag == "--check-content")) {
            error = flag + " takes no value, not \"" + inlineValue + "\"";
            return std::nullopt;
        }
        if (flag == "--help" || flag == "-h") {
            o.help = true;
        } else if (flag == "--check-content") {
            o.checkContent = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (flag == "--dt") {
            if (!value(v)) return std::nullopt;
            if (!ParseSeconds(v, o.dt) || o.dt < Options::kMinDt || o.dt > 1) {
                error = "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (flag == "--seconds") {
            if (!value(v)) return std::nullopt;
            double s;
            if (!ParseDouble(v, s) || s < 0) {
                error = "--seconds takes a number of seconds, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (flag == "--until-state") {
            if (!value(o.untilState)) return std::nullopt;
        } else if (flag == "--prefs") {
            if (!value(o.prefsPath)) return std::nullopt;
            if (o.prefsPath.empty()) {
                error = "--prefs needs a path or :memory:";
                return std::nullopt;
            }
        } else if (flag == "--pref") {
            if (!value(v)) return std::nullopt;
            auto eq = v.find('=');
            int64_t n;
            if (eq == std::string::npos || eq == 0 || !ParseInt64(v.substr(eq + 1), n) || n < INT32_MIN ||
                n > INT32_MAX) {
                error = "--pref takes KEY=INT with a 32-bit integer, not \"" + v + "\"";
                return std::nullopt;
            }
            o.prefs.emplace_back(v.substr(0, eq), static_cast<int>(n));
        } else if (flag == "--input") {
            if (!value(o.inputFile)) return std::nullopt;
            if (o.inputFile.empty()) {
                error = "--input needs a file";
                return std::nullopt;
            }
        } else if (flag == "--record") {
            if (!value(o.recordFile)) return std::nullopt;
        } else if (flag == "--compare-with") {
            if (!value(o.compareWith)) return std::nullopt;
            if (o.compareWith.empty()) {
                error = "--compare-with needs a file: a report or a list of tick hashes";
                return std::nullopt;
            }
        } else if (flag == "--ads") {
            if (!value(o.ads)) return std::nullopt;
            if (o.ads != "reward" && o.ads != "close") {
                error = "--ads takes reward or close, not \"" + o.ads + "\"";
                return std::nullopt;
            }
        } else if (flag == "--ad-seconds") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, o.adSeconds) || o.adSeconds < 0 || o.adSeconds > 600) {
                error = "--ad-seconds takes seconds from 0 to 600, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (flag == "--autoplay") {
            o.autoplay = hasInline ? inlineValue : "decline";
            if (o.autoplay != "decline" && o.autoplay != "watch" && o.autoplay != "replay") {
                error = "--autoplay takes nothing, =watch or =replay, not \"" + o.autoplay + "\"";
                return std::nullopt;
            }
        } else if (flag == "--bot-skill") {
            if (!value(o.botSkill)) return std::nullopt;
            if (!BotSkill::Named(o.botSkill)) {
                error =
                    std::string("--bot-skill takes ") + BotSkill::Names() + ", not \"" + o.botSkill + "\"";
                return std::nullopt;
            }
        } else if (flag == "--seed") {
            if (!value(v)) return std::nullopt;
            int64_t n;
            if (!ParseInt64(v, n) || n < 0) {
                error = "--seed takes a whole number, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<uint64_t>(n);
        } else if (flag == "--report") {
            if (!value(o.reportFile)) return std::nullopt;
            if (o.reportFile.empty()) {
                error = "--report needs a file, or - for standard output";
                return std::nullopt;
            }
        } else if (flag == "--timing") {
            o.timing = true;
        } else if (flag == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
            if (o.screenshot.empty()) {
                error = "--screenshot needs a file";
                return std::nullopt;
            }
        } else if (flag == "--at") {
            if (!value(v)) return std::nullopt;
            if (!ParseDouble(v, o.screenshotAt) || o.screenshotAt < 0) {
                error = "--at takes seconds, not \"" + v + "\"";
                return std::nullopt;
            }
        } else if (flag == "--ad-at") {
            if (!value(v)) return std::nullopt;
            double at = 0.0;
            if (!ParseDouble(v, at) || at < 0 || at > 600) {
                error = "--ad-at takes seconds from 0 to 600, not \"" + v + "\"";
                return std::nullopt;
            }
            o.screenshotAdAt = at;
        } else if (flag == "--size") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseInt64(v.substr(0, x), w) || !ParseInt64(v.substr(x + 1), h)) {
                error = "--size takes WIDTHxHEIGHT, such as 540x960, not \"" + v + "\"";
                return std::nullopt;
            }
            if (w < 90 || h < 160 || w > 8192 || h > 8192) {
                error = "--size " + v + ": the window is from 90x160 to 8192x8192 pixels";
                return std::nullopt;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (flag == "--fps") {
            if (!value(v)) return std::nullopt;
            int64_t n = 0;
            if (!ParseInt64(v, n) || n < 10 || n > 240) {
                error = "--fps takes frames a second from 10 to 240, not \"" + v + "\"";
                return std::nullopt;
            }
            o.fps = static_cast<int>(n);
        } else if (flag == "--msaa") {
            if (!value(v)) return std::nullopt;
            int64_t n = 0;
            if (!ParseInt64(v, n) || (n != 0 && n != 2 && n != 4 && n != 8)) {
                error = "--msaa takes 0, 2, 4 or 8 samples, not \"" + v + "\"";
                return std::nullopt;
            }
            o.msaa = static_cast<int>(n);
        } else {
            error = "unknown flag \"" + args[i] + "\" (see --help)";
            return std::nullopt;
        }
        given.insert(flag == "-h" ? "--help" : flag);
    }
    if (o.help) return o;
    o.screenshotAtGiven = given.count("--at") != 0;
    if (o.checkContent && given.size() > 1) {
        error = "--check-content takes no other flag (the content folder is SALVO_CONTENT_DIR)";
        return std::nullopt;
    }
    if (!CheckMode(o, given, host, error)) return std::nullopt;
    return o;
}

namespace {

// %XX and '+' of a query's part, as a browser writes them.
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> QueryArguments(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::vector<std::string> args;
    while (!query.empty()) {
        size_t end = query.find('&');
        std::string_view part = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (part.empty()) continue;
        size_t eq = part.find('=');
        std::string name = Unescape(part.substr(0, eq));
        bool hasValue = eq != std::string_view::npos;
        std::string value = hasValue ? Unescape(part.substr(eq + 1)) : "";
        const bool bare = name == "autoplay" || name == "timing" || name == "help" || name == "headless";
        if (bare && value == "0") continue;
        if (name == "prefs" && value == "memory") value = ":memory:";
        if (bare && (!hasValue || value == "1"))
            args.push_back("--" + name);
        else
            args.push_back("--" + name + "=" + value);
    }
    return args;
}

}  // namespace salvo
