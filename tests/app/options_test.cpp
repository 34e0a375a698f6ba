// The command line.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace salvo {
namespace {

using Args = std::vector<std::string>;

// Parses arguments that are expected to be good. EXPECT is used because gtest's ASSERT macros work
// only in functions that return void. After a failure the default Options come back, so the
// caller's other comparisons still run and report, with the parser's message already printed.
Options MustParse(const Args& args) {
    std::string error;
    auto o = ParseOptions(args, error);
    EXPECT_TRUE(o.has_value()) << error;
    return o.value_or(Options{});
}

// The calls leave out the host, and the default one must accept --headless and --report, which a
// page refuses further down. Several values are compared as exact doubles, so the parser has to
// produce the same double as the literal does.
TEST(Options, GoodFlags) {
    // An empty argument list is valid. The scene stays as the text "0", and seconds stays empty
    // rather than zero, which marks a run without a time limit of its own.
    Options defaults = MustParse({});
    EXPECT_FALSE(defaults.headless);
    EXPECT_EQ(defaults.scene, "0");
    EXPECT_FALSE(defaults.seconds.has_value());

    // Mixes the two spellings, a value as the next argument and a value joined with =. The "-"
    // after --report shows that a value may begin with a dash without being taken for the next
    // flag.
    Options o = MustParse({"--headless",
                           "--scene",
                           "2",
                           "--seconds",
                           "1",
                           "--prefs",
                           ":memory:",
                           "--pref",
                           "level=7",
                           "--pref=TotalMoney=-5",
                           "--ads=reward",
                           "--seed",
                           "42",
                           "--dt",
                           "0.02",
                           "--report",
                           "-",
                           "--until-state",
                           "Levelwin",
                           "--input",
                           "in.json"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "2");
    EXPECT_EQ(o.seconds, 1.0);
    EXPECT_EQ(o.prefsPath, ":memory:");
    // Repeated --pref flags add up in the order given. In "--pref=TotalMoney=-5" the first = ends
    // the flag name and the second separates key from number, which gives the key TotalMoney and
    // the value -5.
    EXPECT_EQ(o.prefs, (std::vector<std::pair<std::string, int>>{{"level", 7}, {"TotalMoney", -5}}));
    EXPECT_EQ(o.ads, "reward");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dt, 0.02);
    // A fraction must be divided as doubles: 1/144 is about 0.0069, inside the range of 0.001 to
    // 1, while whole-number division would give 0.
    EXPECT_EQ(MustParse({"--headless", "--dt", "1/144"}).dt, 1.0 / 144);
    // A decimal may start with its point and may use an exponent. The table of bad flags draws the
    // line at a needless leading zero, a leading space and hexadecimal.
    EXPECT_EQ(MustParse({"--headless", "--dt", ".05"}).dt, 0.05);
    EXPECT_EQ(MustParse({"--headless", "--dt", "1e-2"}).dt, 0.01);
    // Zero seconds is a value that was set, unlike the empty optional checked at the top, so code
    // reading it must test for presence and not for a non-zero number.
    EXPECT_EQ(MustParse({"--headless", "--seconds", "0"}).seconds, 0.0);
    EXPECT_EQ(MustParse({"--fps", "30"}).fps, 30);
    EXPECT_EQ(MustParse({"--msaa", "0"}).msaa, 0);
    EXPECT_EQ(MustParse({"--msaa", "8"}).msaa, 8);
    EXPECT_FALSE(MustParse({}).msaa) << "chosen for the machine";
    EXPECT_TRUE(MustParse({"--timing"}).timing);
    EXPECT_FALSE(defaults.timing);
    EXPECT_EQ(o.reportFile, "-");
    EXPECT_EQ(o.untilState, "Levelwin");
    EXPECT_EQ(o.inputFile, "in.json");
    // Recording is accepted with and without --headless, and the file name may be given in either
    // spelling.
    EXPECT_EQ(MustParse({"--record", "game.json"}).recordFile, "game.json");
    EXPECT_EQ(MustParse({"--headless", "--record=game.json"}).recordFile, "game.json");

    // The size splits at the x into width and height. The --dt cases above all come with
    // --headless; here it is the screenshot that goes with the fixed step.
    Options window = MustParse({"--size", "720x1280", "--screenshot", "s.png", "--at", "3", "--dt", "0.05"});
    EXPECT_EQ(window.width, 720);
    EXPECT_EQ(window.height, 1280);
    EXPECT_EQ(window.screenshot, "s.png");
    EXPECT_EQ(window.screenshotAt, 3.0);
    EXPECT_EQ(window.dt, 0.05) << "a screenshot run steps a fixed time";

    // The scene is kept as text, number or name alike. Whether it exists is found out later, when
    // a session is made, so an unknown scene is a SessionError and not a parse error.
    EXPECT_EQ(MustParse({"--scene=Level3"}).scene, "Level3");
    // The value of --autoplay is optional, so it is joined with =, and the bare flag is stored as
    // "decline". Code that reads the field sees a filled string in both cases.
    EXPECT_EQ(MustParse({"--autoplay"}).autoplay, "decline");
    EXPECT_EQ(MustParse({"--autoplay=watch"}).autoplay, "watch");
    EXPECT_TRUE(MustParse({"-h"}).help);
}

// Each case must give no options and exactly the expected message. Rewording a message in the
// parser therefore means changing the table as well.
TEST(Options, BadFlagsSayWhatIsWrong) {
    struct Case {
        Args args;
        const char* error;
    };
    // Some cases break more than one rule and so fix the order of the checks. "--ad-at soon" has
    // no --screenshot either, yet the complaint is about the value: a value is judged before its
    // combination with other flags. Limits are tried from the outside: 3000000000 is above the
    // 32-bit maximum of 2147483647, and 100x100 is wide enough at 90 but too low for 160.
    const Case cases[] = {
        {{"--bogus"}, "unknown flag \"--bogus\" (see --help)"},
        {{"level3"}, "unknown flag \"level3\" (see --help)"},
        {{"--scene"}, "--scene needs a value"},
        {{"--headless", "--seconds"}, "--seconds needs a value"},
        {{"--dt", "0"}, "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"0\""},
        {{"--dt", "2"}, "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"2\""},
        {{"--dt", "fast"}, "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"fast\""},
        {{"--dt", "1/0"}, "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"1/0\""},
        {{"--dt", "1/x"}, "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"1/x\""},
        {{"--seconds", "-1"}, "--seconds takes a number of seconds, not \"-1\""},
        {{"--seconds", "nan"}, "--seconds takes a number of seconds, not \"nan\""},
        {{"--seconds", "1s"}, "--seconds takes a number of seconds, not \"1s\""},
        {{"--prefs="}, "--prefs needs a path or :memory:"},
        {{"--pref", "level"}, "--pref takes KEY=INT with a 32-bit integer, not \"level\""},
        {{"--pref", "=3"}, "--pref takes KEY=INT with a 32-bit integer, not \"=3\""},
        {{"--pref", "level=7x"}, "--pref takes KEY=INT with a 32-bit integer, not \"level=7x\""},
        {{"--pref", "level=3000000000"},
         "--pref takes KEY=INT with a 32-bit integer, not \"level=3000000000\""},
        {{"--ads", "maybe"}, "--ads takes reward or close, not \"maybe\""},
        {{"--headless", "--ad-seconds", "-1"}, "--ad-seconds takes seconds from 0 to 600, not \"-1\""},
        {{"--ad-at", "soon"}, "--ad-at takes seconds from 0 to 600, not \"soon\""},
        {{"--ad-seconds", "3"},
         "--ad-seconds is for --headless runs; the window's ads run their own countdown"},
        {{"--ad-at", "1"}, "--ad-at is the time of a --screenshot, and none was asked for"},
        {{"--autoplay=bot"}, "--autoplay takes nothing, =watch or =replay, not \"bot\""},
        {{"--seed", "-1"}, "--seed takes a whole number, not \"-1\""},
        {{"--at", "-2"}, "--at takes seconds, not \"-2\""},
        {{"--size", "540"}, "--size takes WIDTHxHEIGHT, such as 540x960, not \"540\""},
        {{"--fps", "5"}, "--fps takes frames a second from 10 to 240, not \"5\""},
        {{"--fps", "fast"}, "--fps takes frames a second from 10 to 240, not \"fast\""},
        {{"--msaa", "3"}, "--msaa takes 0, 2, 4 or 8 samples, not \"3\""},
        {{"--size", "100x100"}, "--size 100x100: the window is from 90x160 to 8192x8192 pixels"},
        {{"--size", "9000x16000"}, "--size 9000x16000: the window is from 90x160 to 8192x8192 pixels"},
        {{"--headless=no"}, "--headless takes no value, not \"no\""},
        // Numbers as the flags write them: no sign the flag does not take, no leading zero, no
        // spaces, infinities or hexadecimal.
        {{"--seed", "+3"}, "--seed takes a whole number, not \"+3\""},
        {{"--seed", "007"}, "--seed takes a whole number, not \"007\""},
        {{"--dt", "-1/-60"},
         "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"-1/-60\""},
        {{"--dt", " 0.5"}, "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \" 0.5\""},
        {{"--dt", "0x1p-6"},
         "--dt takes seconds from 1/1000 to 1 (or a fraction such as 1/30), not \"0x1p-6\""},
        {{"--seconds", "inf"}, "--seconds takes a number of seconds, not \"inf\""},
        {{"--seconds", "05"}, "--seconds takes a number of seconds, not \"05\""},
        {{"--fps", "030"}, "--fps takes frames a second from 10 to 240, not \"030\""},
        {{"--pref", "level=07"}, "--pref takes KEY=INT with a 32-bit integer, not \"level=07\""},
        {{"--pref", "level=-0"}, "--pref takes KEY=INT with a 32-bit integer, not \"level=-0\""},
        {{"--pref", "level=+7"}, "--pref takes KEY=INT with a 32-bit integer, not \"level=+7\""},
        {{"--size", "0540x960"}, "--size takes WIDTHxHEIGHT, such as 540x960, not \"0540x960\""},
        {{"--help=me"}, "--help takes no value, not \"me\""},
    };
    for (const Case& c : cases) {
        // Names the flag in a failure report, since all cases share the same two checks. Where
        // several cases use one flag, the compared messages show which value it was.
        SCOPED_TRACE(c.args.front());
        // Declared inside the loop so that each case starts with an empty string and cannot pass
        // on the message left by the one before.
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

// A page address's query is the command line: the same names, values and errors.
TEST(Options, PageQuery) {
    // Checks the translation alone, before any parsing. The leading ? is dropped and each pair
    // becomes one --name=value argument, with two special cases: autoplay=1 turns into the bare
    // flag, and prefs=memory into the :memory: store.
    EXPECT_EQ(QueryArguments("?scene=2&autoplay=1&seed=3&ads=reward&prefs=memory"),
              (Args{"--scene=2", "--autoplay", "--seed=3", "--ads=reward", "--prefs=:memory:"}));
    // Here autoplay=0 yields no argument at all, so the later autoplay=watch stands alone. A name
    // without = becomes a bare flag, %3D is decoded to =, + becomes a space, and the empty pieces
    // after the last & are skipped.
    EXPECT_EQ(QueryArguments("autoplay=0&autoplay=watch&timing&pref=TotalMoney%3D5&scene=levels+x&&"),
              (Args{"--autoplay=watch", "--timing", "--pref=TotalMoney=5", "--scene=levels x"}));

    std::string error;
    // Runs as the test page because this query holds autoplay, ads and prefs, which the shipped
    // page refuses.
    auto page = ParseOptions(QueryArguments("?scene=2&autoplay=1&seed=3&ads=reward&prefs=memory"), error,
                             Host::TestPage);
    ASSERT_TRUE(page.has_value()) << error;
    EXPECT_EQ(page->scene, "2");
    EXPECT_EQ(page->autoplay, "decline");
    EXPECT_EQ(page->seed, 3u);
    EXPECT_EQ(page->ads, "reward");
    EXPECT_EQ(page->prefsPath, ":memory:");
    // The page takes --dt with neither --headless nor --screenshot beside it. The test page
    // likewise takes --ad-seconds without --headless, while the same flag is an error for
    // Host::Browser in the table below.
    EXPECT_TRUE(ParseOptions(QueryArguments("dt=1/30"), error, Host::Browser).has_value()) << error;
    EXPECT_TRUE(ParseOptions(QueryArguments("ads=close&ad-seconds=5"), error, Host::TestPage).has_value())
        << error;
    // The page records with record=1 and names no file; it replays a recording at an address.
    auto recording = ParseOptions(QueryArguments("record=1&input=recordings/bug.json"), error, Host::Browser);
    ASSERT_TRUE(recording.has_value()) << error;
    // In the page, recording is carried by the record field alone and recordFile stays empty. Code
    // that tests only the file name would miss a recording asked for this way.
    EXPECT_TRUE(recording->record);
    EXPECT_TRUE(recording->recordFile.empty());
    EXPECT_EQ(recording->inputFile, "recordings/bug.json");

    struct Case {
        const char* query;
        const char* error;
    };
    // Messages name the flag with its dashes because the query passes through the ordinary parser.
    // ads=maybe and autoplay=bot are refused by this host even with good values, yet the value is
    // what the message is about, so the value check comes before the host's own rule.
    const Case cases[] = {
        {"seed=-1", "--seed takes a whole number, not \"-1\""},
        {"ads=maybe", "--ads takes reward or close, not \"maybe\""},
        {"autoplay=bot", "--autoplay takes nothing, =watch or =replay, not \"bot\""},
        {"colour=red", "unknown flag \"--colour=red\" (see --help)"},
        {"report=-", "--report is for the desktop program; the page cannot use it"},
        {"headless=1", "--headless is for the desktop program; the page cannot use it"},
        {"seconds=3", "--seconds is for --headless runs; the window runs until it is closed"},
        {"ad-seconds=5", "--ad-seconds is for --headless runs; the window's ads run their own countdown"},
        {"record=game.json",
         "--record takes no file in the page (record=1 records the run; salvoRecording() or "
         "保存录像 in 设置 saves it), not \"game.json\""},
        {"check-content", "--check-content is for the desktop program; the page cannot use it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_FALSE(ParseOptions(QueryArguments(c.query), error, Host::Browser).has_value());
        EXPECT_EQ(error, c.error);
    }
}

// A link can carry any address: the shipped page refuses every option that writes the saves, points
// the game at another store or plays for the player, and the test page takes them.
TEST(Options, PageRefusesWhatChangesSaves) {
    // Each pair is a query and the start of its message; the loop adds the ending they share. The
    // query with scene=2 shows that one refused option rejects the whole query, even beside a
    // harmless one.
    const char* refused[][2] = {
        {"pref=TotalMoney%3D0", "--pref writes the player's saves"},
        {"prefs=memory", "--prefs points the game at another store"},
        {"prefs=/elsewhere/p.sqlite", "--prefs points the game at another store"},
        {"scene=2&autoplay=replay", "--autoplay lets a bot play, and spend, on the player's saves"},
        {"ads=reward", "--ads scripts the rewards of ads into the player's saves"},
    };
    for (const auto& [query, why] : refused) {
        SCOPED_TRACE(query);
        std::string error;
        EXPECT_FALSE(ParseOptions(QueryArguments(query), error, Host::Browser).has_value());
        EXPECT_EQ(error, std::string(why) + "; the page takes it only when built for testing");
        // The same query must pass on the test page. This proves that the refusal came from the
        // host and not from a mistake in the query.
        EXPECT_TRUE(ParseOptions(QueryArguments(query), error, Host::TestPage).has_value()) << error;
    }
    std::string error;
    // The counterpart of the refusals: options for the scene, seed, timing and drawing are
    // accepted together by the shipped page, so the rule must not grow to cover them.
    EXPECT_TRUE(
        ParseOptions(QueryArguments("scene=2&seed=3&dt=1/60&fps=30&msaa=0&timing"), error, Host::Browser))
        << error;
}

}  // namespace
}  // namespace salvo
