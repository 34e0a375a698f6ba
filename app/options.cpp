/*
 * Turns a command line, or a page's query through QueryArguments, into Options. ParseOptions
 * splits the arguments into flags and values, ApplyFlag checks and stores them one at a time, and
 * CheckMode then judges the whole set, because whether a flag fits depends on flags that may come
 * after it. The first fault ends the parse with one message in `error` and no options. The reader
 * of recordings also calls ApplyFlag, so a change to a flag's check changes which recordings load.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>

#include "bot/bot_skill.h"

namespace salvo {

// The ranges and defaults in this text are written by hand. A change to a check in ApplyFlag, or
// to a default in Options, has to be made here too.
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

// Takes the ten ASCII digits whatever the locale, and a char with a negative value is simply not a
// digit, where std::isdigit would need a cast.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number as the command line writes one: digits, with no sign, no spaces and no leading
// zero (0 itself, but not 02).
bool IsWholeNumber(std::string_view text) {
    // The empty text needs its own test, since all_of is true of an empty range.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    return std::all_of(text.begin(), text.end(), IsDigit);
}

// A number of seconds as the command line writes one: digits with an optional fraction and
// exponent ("0.5", ".5", "1e-3"), no sign, no spaces, no leading zero before other digits, no
// "inf" or "nan" and no hexadecimal.
bool IsDecimal(std::string_view text) {
    size_t i = 0, digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    // Tested before the fraction is read, while `digits` still counts the whole part alone: "0.05"
    // has one digit here and passes, "00.5" has two and is refused.
    if (digits > 1 && text[0] == '0') return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // The count covers both sides of the point, so ".5" and "5." pass and "." does not.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const size_t from = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (i == from) return false;
    }
    return i == text.size();
}

bool ParseDouble(const std::string& text, double& value) {
    // The form is checked first because strtod by itself would also take leading spaces, signs,
    // "inf", "nan" and hexadecimal. A well-formed number can still be too large, as "1e999" is,
    // and the test for a finite result refuses it.
    if (!IsDecimal(text)) return false;
    value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value);
}

// Seconds as a number ("0.02") or as a fraction ("1/60", exact for rates that 0.0166… is not).
bool ParseSeconds(const std::string& text, double& value) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return ParseDouble(text, value);
    double over = 0.0, under = 0.0;
    // Each side must be a plain decimal, so "1/60" gives 1 and 60, while "/60", "1/-2" and "1/2/3"
    // fail. A zero below the slash is refused before the division.
    if (!ParseDouble(text.substr(0, slash), over) || !ParseDouble(text.substr(slash + 1), under) ||
        under == 0.0)
        return false;
    value = over / under;
    return std::isfinite(value);
}

// A whole number from 0, or with `signed`, one with a minus sign before it (but not -0).
bool ParseInt64(const std::string& text, int64_t& value, bool allowMinus = false) {
    const bool minus = allowMinus && !text.empty() && text[0] == '-';
    const std::string_view digits = std::string_view(text).substr(minus ? 1 : 0);
    // Judges the digits after the minus, so "-5" passes where a minus is allowed, and "-0", "-05"
    // and "+5" do not. from_chars then reads the whole text, sign included, and reports a number
    // past 64 bits as an error instead of wrapping it.
    if (!IsWholeNumber(digits) || (minus && digits == "0")) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseUint64(const std::string& text, uint64_t& value) {
    if (!IsWholeNumber(text)) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// A flag that the chosen mode would ignore is an error, so nobody waits for what never comes.
bool CheckMode(const Options& o, const std::set<std::string>& given, Host host, std::string& error) {
    const bool page = host != Host::Desktop;
    // `applies` is the condition under which the flag has an effect in this run; `why` completes a
    // message that starts with the flag's name.
    struct Rule {
        const char* flag;
        bool applies;
        const char* why;
    };
    // The runs that step --dt instead of real time: headless, scripted and screenshot runs, the
    // last two in a window.
    const bool fixedStep = o.headless || !o.inputFile.empty() || !o.screenshot.empty();
    // The first row broken gives the message, so order counts. --at stands twice: with --headless
    // the early row says there is no window, and in a window without --screenshot the later row
    // says there is no picture to time. Rows look at what was given, so a default value breaks
    // none of them.
    const Rule rules[] = {
        {"--screenshot", !o.headless, "is for the window; a --headless run draws nothing"},
        {"--at", !o.headless, "is for the window; a --headless run draws nothing"},
        {"--size", !o.headless, "is for the window; a --headless run has none"},
        {"--fps", !o.headless, "is for the window; a --headless run steps --dt"},
        {"--msaa", !o.headless, "is for the window; a --headless run draws nothing"},
        {"--seconds", o.headless, "is for --headless runs; the window runs until it is closed"},
        {"--until-state", o.headless, "is for --headless runs; the window runs until it is closed"},
        {"--compare-with", o.headless, "is for --headless runs, whose report says where the two parted"},
        {"--ads", o.headless || page,
         "is for --headless runs; the window shows its own ads"},
        // The page's own ads run their countdown too: only its scripted ones (ads=) stay up so long.
        {"--ad-seconds", o.headless || (page && given.count("--ads")),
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
    // Flags that need --headless are not listed again: on a page they either broke the table above
    // or came with --headless, which is refused here.
    if (page) {
        // The page is a window with no files of its own to read or write; its report is
        // salvoReport(), its recording salvoRecording() and its size the screen's.
        for (const char* flag :
             {"--headless", "--screenshot", "--at", "--size", "--report", "--check-content"})
            if (given.count(flag)) {
                error = std::string(flag) + " is for the desktop program; the page cannot use it";
                return false;
            }
    }
    // Holds for Host::Browser alone; another page host gets past this block and may use these
    // flags.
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
            {"--autoplay", "lets a bot play, and spend, on the player's saves"},
            // --ad-seconds goes only with --ads.
            {"--ads", "scripts the rewards of ads into the player's saves"},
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

// Expects the flag without its "=value", which comes in `given`, or nothing when there was none.
// It judges one flag by itself and leaves combinations to CheckMode. A repeated flag overwrites
// the earlier value, except --pref, which adds to a list. Some values are stored before they are
// checked, so after a false return the caller must drop `o`, as ParseOptions does.
bool ApplyFlag(Options& o, const std::string& flag, const std::optional<std::string>& given, Host host,
               std::string& error) {
    // A flag that takes a value: the value given, or an error.
    std::string v;
    auto value = [&](std::string& out) {
        if (!given) {
            error = flag + " needs a value";
            return false;
        }
        out = *given;
        return true;
    };
    auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    // Without this, "--headless=0" would turn headless on, since the branches below do not look at
    // the value. --autoplay is left out because its value is optional.
    if (given &&
        (flag == "--help" || flag == "--headless" || flag == "--timing" || flag == "--check-content"))
        return fail(flag + " takes no value, not \"" + *given + "\"");
    if (flag == "--help" || flag == "-h") {
        o.help = true;
    } else if (flag == "--check-content") {
        o.checkContent = true;
    } else if (flag == "--headless") {
        o.headless = true;
    } else if (flag == "--scene") {
        if (!value(o.scene)) return false;
    } else if (flag == "--dt") {
        if (!value(v)) return false;
        if (!ParseSeconds(v, o.dt) || o.dt < Options::kMinDt || o.dt > 1)
            return fail("--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"" + v +
                        "\"");
    } else if (flag == "--seconds") {
        if (!value(v)) return false;
        double s;
        if (!ParseDouble(v, s)) return fail("--seconds takes a number of seconds, not \"" + v + "\"");
        o.seconds = s;
    } else if (flag == "--until-state") {
        // Stored as given: whether a state has this name is not checked here.
        if (!value(o.untilState)) return false;
    } else if (flag == "--prefs") {
        if (!value(o.prefsPath)) return false;
        if (o.prefsPath.empty()) return fail("--prefs needs a path or :memory:");
    } else if (flag == "--pref") {
        if (!value(v)) return false;
        auto eq = v.find('=');
        int64_t n;
        // The split is at the first '=', so "TotalMoney=40" gives the key and 40, while "A=B=3"
        // fails on "B=3". The number is read as 64 bits and compared with the 32-bit range before
        // the cast, so one that is too large is refused, not wrapped.
        if (eq == std::string::npos || eq == 0 || !ParseInt64(v.substr(eq + 1), n, true) || n < INT32_MIN ||
            n > INT32_MAX)
            return fail("--pref takes KEY=INT with a 32-bit integer, not \"" + v + "\"");
        o.prefs.emplace_back(v.substr(0, eq), static_cast<int>(n));
    } else if (flag == "--input") {
        if (!value(o.inputFile)) return false;
        if (o.inputFile.empty())
            return fail(host == Host::Browser ? "--input needs the address of a recording"
                                              : "--input needs a file");
    } else if (flag == "--record") {
        if (host == Host::Browser) {
            // The page keeps its recording for salvoRecording() and 设置's 保存录像: it names no file.
            if (given)
                return fail(
                    "--record takes no file in the page (record=1 records the run; salvoRecording() "
                    "or 保存录像 in 设置 saves it), not \"" +
                    *given + "\"");
        } else {
            if (!value(o.recordFile)) return false;
            if (o.recordFile.empty()) return fail("--record needs a file");
        }
        // Set for both hosts, while recordFile is filled on the desktop alone, so an empty
        // recordFile does not mean that recording is off.
        o.record = true;
    } else if (flag == "--compare-with") {
        if (!value(o.compareWith)) return false;
        if (o.compareWith.empty())
            return fail("--compare-with needs a file: a report or a list of tick hashes");
    } else if (flag == "--ads") {
        if (!value(o.ads)) return false;
        if (o.ads != "reward" && o.ads != "close")
            return fail("--ads takes reward or close, not \"" + o.ads + "\"");
    } else if (flag == "--ad-seconds") {
        if (!value(v)) return false;
        // No lower bound is tested, because ParseDouble takes no minus sign.
        if (!ParseDouble(v, o.adSeconds) || o.adSeconds > 600)
            return fail("--ad-seconds takes seconds from 0 to 600, not \"" + v + "\"");
    } else if (flag == "--autoplay") {
        // The bare flag means "decline". "--autoplay=" gives an empty value, which is refused,
        // since an empty autoplay in Options means that no bot plays.
        o.autoplay = given ? *given : "decline";
        if (o.autoplay != "decline" && o.autoplay != "watch" && o.autoplay != "replay")
            return fail("--autoplay takes nothing, =watch or =replay, not \"" + o.autoplay + "\"");
    } else if (flag == "--bot-skill") {
        if (!value(o.botSkill)) return false;
        if (!BotSkill::Named(o.botSkill))
            return fail(std::string("--bot-skill takes ") + BotSkill::Names() + ", not \"" + o.botSkill +
                        "\"");
    } else if (flag == "--seed") {
        if (!value(v)) return false;
        if (!ParseUint64(v, o.seed)) return fail("--seed takes a whole number, not \"" + v + "\"");
    } else if (flag == "--report") {
        if (!value(o.reportFile)) return false;
        if (o.reportFile.empty()) return fail("--report needs a file, or - for standard output");
    } else if (flag == "--timing") {
        o.timing = true;
    } else if (flag == "--screenshot") {
        if (!value(o.screenshot)) return false;
        if (o.screenshot.empty()) return fail("--screenshot needs a file");
    } else if (flag == "--at") {
        if (!value(v)) return false;
        if (!ParseDouble(v, o.screenshotAt)) return fail("--at takes seconds, not \"" + v + "\"");
    } else if (flag == "--ad-at") {
        if (!value(v)) return false;
        // Read into a local so that screenshotAdAt is set only by a value that passed.
        double at = 0.0;
        if (!ParseDouble(v, at) || at > 600)
            return fail("--ad-at takes seconds from 0 to 600, not \"" + v + "\"");
        o.screenshotAdAt = at;
    } else if (flag == "--size") {
        if (!value(v)) return false;
        auto x = v.find('x');
        int64_t w = 0, h = 0;
        // "540x960" splits at the first 'x' into 540 and 960. "540x" and "5x6x7" fail because what
        // is left is no whole number.
        if (x == std::string::npos || !ParseInt64(v.substr(0, x), w) || !ParseInt64(v.substr(x + 1), h))
            return fail("--size takes WIDTHxHEIGHT, such as 540x960, not \"" + v + "\"");
        // Checked while still 64 bits wide, so the casts to int below cannot lose anything.
        if (w < 90 || h < 160 || w > 8192 || h > 8192)
            return fail("--size " + v + ": the window is from 90x160 to 8192x8192 pixels");
        o.width = static_cast<int>(w);
        o.height = static_cast<int>(h);
    } else if (flag == "--fps") {
        if (!value(v)) return false;
        int64_t n = 0;
        if (!ParseInt64(v, n) || n < 10 || n > 240)
            return fail("--fps takes frames a second from 10 to 240, not \"" + v + "\"");
        o.fps = static_cast<int>(n);
    } else if (flag == "--msaa") {
        if (!value(v)) return false;
        int64_t n = 0;
        if (!ParseInt64(v, n) || (n != 0 && n != 2 && n != 4 && n != 8))
            return fail("--msaa takes 0, 2, 4 or 8 samples, not \"" + v + "\"");
        o.msaa = static_cast<int>(n);
    } else {
        return fail("unknown flag \"" + flag + (given ? "=" + *given : std::string()) + "\" (see --help)");
    }
    return true;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error, Host host) {
    Options o;
    std::set<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> value;
        // The split is at the first '=' and for "--" flags alone: "--pref=A=3" becomes "--pref"
        // with the value "A=3".
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        } else if (TakesValue(flag, host) && i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so "--report -" works. When a
            // flag comes last, this branch is skipped and ApplyFlag reports the missing value.
            value = args[++i];
        }
        if (!ApplyFlag(o, flag, value, host, error)) return std::nullopt;
        // Both spellings of help are kept under one name, as the rules look flags up by their long
        // form.
        given.insert(flag == "-h" ? "--help" : flag);
    }
    // Help skips the checks on combinations, so "--help --at 3" still prints the text. A malformed
    // value anywhere on the line has already failed by then.
    if (o.help) return o;
    // Tells a --at that was written from the default time, which screenshotAt alone cannot do.
    o.screenshotAtGiven = given.count("--at") != 0;
    // `given` is a set, so --check-content written twice still counts as one flag.
    if (o.checkContent && given.size() > 1) {
        error = "--check-content takes no other flag (the content folder is SALVO_CONTENT_DIR)";
        return std::nullopt;
    }
    if (!CheckMode(o, given, host, error)) return std::nullopt;
    return o;
}

// Decides whether ParseOptions takes the next argument as the value. It must agree with ApplyFlag:
// a flag that needs a value but is missing here would work as "--flag=value" and fail as "--flag
// value". --autoplay is left out on purpose, so its value comes only after '='; in "--autoplay
// watch" the second word is refused as an unknown flag.
bool TakesValue(const std::string& flag, Host host) {
    static const std::set<std::string> valued = {
        "--scene", "--dt",         "--seconds",   "--until-state", "--prefs",       "--pref",       "--input",
        "--ads",   "--ad-seconds", "--bot-skill", "--seed",        "--report",      "--screenshot", "--at",
        "--ad-at", "--size",       "--fps",       "--msaa",        "--compare-with"};
    if (flag == "--record") return host != Host::Browser;
    return valued.count(flag) != 0;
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
            // "%3D" gives 61, which is '='. Bytes above 127 pass one at a time, so a UTF-8
            // character written as several %XX comes out whole. A '%' without two hexadecimal
            // digits after it is kept as it stands.
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Builds arguments for ParseOptions: "?scene=2&autoplay=1&pref=A%3D3" gives "--scene=2",
// "--autoplay" and "--pref=A=3". The text is split before it is unescaped, so an escaped '&' or
// '=' stays inside its value. Values are joined with '=', so no argument is mistaken for the value
// of the one before it.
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
        // Flags that can stand without a value. In a query they are switched with 1 and 0, and
        // "timing=0" is dropped as if it were not there.
        const bool bare = name == "autoplay" || name == "timing" || name == "help" || name == "headless" ||
                          name == "record" || name == "check-content";
        if (bare && value == "0") continue;
        if (name == "prefs" && value == "memory") value = ":memory:";
        // Any other value goes through as written: "autoplay=watch" becomes "--autoplay=watch",
        // and "headless=yes" is left for ApplyFlag to refuse.
        if (bare && (!hasValue || value == "1"))
            args.push_back("--" + name);
        else
            args.push_back("--" + name + "=" + value);
    }
    return args;
}

}  // namespace salvo
